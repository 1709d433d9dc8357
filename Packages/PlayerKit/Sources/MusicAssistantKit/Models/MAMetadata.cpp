/*
 * Reads, writes and hashes the images and genres of a media item's metadata; no other key of the
 * object is read.
 */
#include "MusicAssistantKit/Models/MAMetadata.h"

#include "MusicAssistantKit/MAObjectReader.h"
#include "MusicAssistantKit/MAObjectWriter.h"
#include "Support/HashCombine.h"

namespace MusicAssistantKit {

MAMetadata MAMetadata::fromJSON(const MAJSON& json, const MADecodePath& path)
{
    const MAObjectReader reader(json, path);
    MAMetadata record;
    // Each list element is decoded with its index added to the path, and one bad element fails the
    // whole metadata.
    record.images = reader.optional<QList<MAMediaItemImage>>(u"images");
    record.genres = reader.optional<QList<QString>>(u"genres");
    return record;
}

void MAMetadata::write(QString& out) const
{
    MAObjectWriter writer(out);
    writer.optionalField(u"images", images);
    writer.optionalField(u"genres", genres);
    writer.finish();
}

size_t qHash(const MAMetadata& value, size_t seed)
{
    return Support::hashFields(seed, value.images, value.genres);
}

} // namespace MusicAssistantKit
