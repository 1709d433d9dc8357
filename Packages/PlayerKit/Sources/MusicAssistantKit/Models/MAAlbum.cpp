/*
 * Reads, writes and hashes an album: the shared media item fields first, then year, artists and
 * album type, with the same key order for reading and writing.
 */
#include "MusicAssistantKit/Models/MAAlbum.h"

#include "MusicAssistantKit/MAObjectReader.h"
#include "MusicAssistantKit/MAObjectWriter.h"
#include "Support/HashCombine.h"

namespace MusicAssistantKit {

MAAlbum MAAlbum::fromJSON(const MAJSON& json, const MADecodePath& path)
{
    const MAObjectReader reader(json, path);
    MAAlbum record;
    record.readItemFields(reader);
    // The three album fields are optional, but a value of the wrong type still throws; a string
    // year, for example, is a type mismatch.
    record.year = reader.optional<qint64>(u"year");
    record.artists = reader.optional<QList<MAItemMapping>>(u"artists");
    record.albumType = reader.optional<QString>(u"album_type");
    return record;
}

void MAAlbum::write(QString& out) const
{
    MAObjectWriter writer(out);
    writeItemFields(writer);
    writer.optionalField(u"year", year);
    writer.optionalField(u"artists", artists);
    writer.optionalField(u"album_type", albumType);
    writer.finish();
}

size_t qHash(const MAAlbum& value, size_t seed)
{
    // The base part is hashed through its own qHash and folded in with the album's three fields.
    return Support::hashFields(seed,
                               static_cast<const MAMediaItem&>(value), value.year, value.artists,
                               value.albumType);
}

} // namespace MusicAssistantKit
