/*
 * Reads, writes and hashes an artist, which has only the shared media item fields, so each step
 * hands straight to the MAMediaItem helpers.
 */
#include "MusicAssistantKit/Models/MAArtist.h"

#include "MusicAssistantKit/MAObjectReader.h"
#include "MusicAssistantKit/MAObjectWriter.h"
#include "Support/HashCombine.h"

namespace MusicAssistantKit {

MAArtist MAArtist::fromJSON(const MAJSON& json, const MADecodePath& path)
{
    const MAObjectReader reader(json, path);
    MAArtist record;
    record.readItemFields(reader);
    return record;
}

void MAArtist::write(QString& out) const
{
    MAObjectWriter writer(out);
    writeItemFields(writer);
    writer.finish();
}

size_t qHash(const MAArtist& value, size_t seed)
{
    // The base is the artist's whole state, so hashing it matches what the defaulted operator==
    // compares.
    return Support::hashFields(seed, static_cast<const MAMediaItem&>(value));
}

} // namespace MusicAssistantKit
