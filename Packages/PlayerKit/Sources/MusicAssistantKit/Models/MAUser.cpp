/*
 * Decodes the auth command's user object, with three required texts and one optional text, and
 * hashes the same four fields that equality compares.
 */
#include "MusicAssistantKit/Models/MAUser.h"

#include "MusicAssistantKit/MAObjectReader.h"
#include "Support/HashCombine.h"

namespace MusicAssistantKit {

MAUser MAUser::fromJSON(const MAJSON& json, const MADecodePath& path)
{
    const MAObjectReader reader(json, path);
    MAUser record;
    // The three required texts are read before the optional one, so a missing "user_id" fails
    // ahead of a missing "username" or "role".
    record.userID = reader.required<QString>(u"user_id");
    record.username = reader.required<QString>(u"username");
    record.role = reader.required<QString>(u"role");
    record.displayName = reader.optional<QString>(u"display_name");
    return record;
}

size_t qHash(const MAUser& value, size_t seed)
{
    return Support::hashFields(seed, value.userID, value.username, value.role, value.displayName);
}

} // namespace MusicAssistantKit
