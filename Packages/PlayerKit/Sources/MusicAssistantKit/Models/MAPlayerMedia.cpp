/*
 * Reads, writes and hashes a player's now-playing record, whose ten fields are all optional.
 * fromJSON wraps the object in an MAObjectReader and reads each key into its field. write emits
 * the same keys in the same order through an MAObjectWriter. qHash folds in every field that the
 * defaulted operator== compares, so records that compare equal hash alike.
 */
#include "MusicAssistantKit/Models/MAPlayerMedia.h"

#include "MusicAssistantKit/MAObjectReader.h"
#include "MusicAssistantKit/MAObjectWriter.h"
#include "Support/HashCombine.h"

namespace MusicAssistantKit {

MAPlayerMedia MAPlayerMedia::fromJSON(const MAJSON& json, const MADecodePath& path)
{
    const MAObjectReader reader(json, path);
    MAPlayerMedia record;
    record.uri = reader.optional<QString>(u"uri");
    record.mediaType = reader.optional<QString>(u"media_type");
    record.title = reader.optional<QString>(u"title");
    record.artist = reader.optional<QString>(u"artist");
    record.album = reader.optional<QString>(u"album");
    record.imageURL = reader.optional<QString>(u"image_url");
    record.duration = reader.optional<double>(u"duration");
    record.elapsedTime = reader.optional<double>(u"elapsed_time");
    record.elapsedTimeLastUpdated = reader.optional<double>(u"elapsed_time_last_updated");
    record.queueItemID = reader.optional<QString>(u"queue_item_id");
    return record;
}

void MAPlayerMedia::write(QString& out) const
{
    // Keys mirror fromJSON one for one. A field added to the struct needs a line here, in fromJSON
    // and in qHash, or it is left out of that step.
    MAObjectWriter writer(out);
    writer.optionalField(u"uri", uri);
    writer.optionalField(u"media_type", mediaType);
    writer.optionalField(u"title", title);
    writer.optionalField(u"artist", artist);
    writer.optionalField(u"album", album);
    writer.optionalField(u"image_url", imageURL);
    writer.optionalField(u"duration", duration);
    writer.optionalField(u"elapsed_time", elapsedTime);
    writer.optionalField(u"elapsed_time_last_updated", elapsedTimeLastUpdated);
    writer.optionalField(u"queue_item_id", queueItemID);
    writer.finish();
}

size_t qHash(const MAPlayerMedia& value, size_t seed)
{
    // Hashes the fields in declaration order, the same set operator== compares.
    return Support::hashFields(seed,
                               value.uri, value.mediaType, value.title, value.artist, value.album,
                               value.imageURL, value.duration, value.elapsedTime,
                               value.elapsedTimeLastUpdated, value.queueItemID);
}

} // namespace MusicAssistantKit
