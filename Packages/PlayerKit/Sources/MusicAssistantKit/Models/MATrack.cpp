/*
 * Decodes a track through MAObjectReader, writes it back through MAObjectWriter and hashes it.
 * Each of the three starts with the inherited media-item fields and then handles the track's own
 * fields, so the shared part is always processed first.
 */
#include "MusicAssistantKit/Models/MATrack.h"

#include "MusicAssistantKit/MAObjectReader.h"
#include "MusicAssistantKit/MAObjectWriter.h"
#include "Support/HashCombine.h"

namespace MusicAssistantKit {

MATrack MATrack::fromJSON(const MAJSON& json, const MADecodePath& path)
{
    const MAObjectReader reader(json, path);
    MATrack record;
    // The inherited item fields are read first, so a broken item field fails the decode before any
    // track field is looked at.
    record.readItemFields(reader);
    record.duration = reader.optional<double>(u"duration");
    record.artists = reader.optional<QList<MAItemMapping>>(u"artists");
    record.album = reader.optional<MAItemMapping>(u"album");
    record.discNumber = reader.optional<qint64>(u"disc_number");
    record.trackNumber = reader.optional<qint64>(u"track_number");
    record.position = reader.optional<qint64>(u"position");
    return record;
}

void MATrack::write(QString& out) const
{
    MAObjectWriter writer(out);
    writeItemFields(writer);
    writer.optionalField(u"duration", duration);
    writer.optionalField(u"artists", artists);
    writer.optionalField(u"album", album);
    writer.optionalField(u"position", position);
    writer.optionalField(u"disc_number", discNumber);
    writer.optionalField(u"track_number", trackNumber);
    // finish() is called once, after the last field has been added.
    writer.finish();
}

size_t qHash(const MATrack& value, size_t seed)
{
    // The cast hands the inherited fields to the MAMediaItem hash as one value, ahead of the track
    // fields, which follow in the same order operator== compares them.
    return Support::hashFields(seed,
                               static_cast<const MAMediaItem&>(value), value.duration,
                               value.artists, value.album, value.discNumber, value.trackNumber,
                               value.position);
}

} // namespace MusicAssistantKit
