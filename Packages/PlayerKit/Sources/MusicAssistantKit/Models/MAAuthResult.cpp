/*
 * Reads and hashes the answer to an auth command; it has no writer.
 */
#include "MusicAssistantKit/Models/MAAuthResult.h"

#include "MusicAssistantKit/MAObjectReader.h"
#include "Support/HashCombine.h"

namespace MusicAssistantKit {

MAAuthResult MAAuthResult::fromJSON(const MAJSON& json, const MADecodePath& path)
{
    const MAObjectReader reader(json, path);
    MAAuthResult record;
    // authenticated is required, so an answer without it fails to decode before user is looked at.
    record.authenticated = reader.required<bool>(u"authenticated");
    record.user = reader.optional<MAUser>(u"user");
    return record;
}

size_t qHash(const MAAuthResult& value, size_t seed)
{
    return Support::hashFields(seed, value.authenticated, value.user);
}

} // namespace MusicAssistantKit
