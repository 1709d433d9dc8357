/*
 * Reads, writes and hashes one queue entry and offers its media item as a track on demand. The
 * media item is stored as raw MAJSON rather than as a typed record. fromJSON therefore accepts it
 * whatever its kind, and track() attempts the typed reading later, each time it is called.
 */
#include "MusicAssistantKit/Models/MAQueueItem.h"

#include "MusicAssistantKit/MADecodeError.h"
#include "MusicAssistantKit/MAObjectReader.h"
#include "MusicAssistantKit/MAObjectWriter.h"
#include "Support/HashCombine.h"

namespace MusicAssistantKit {

MAQueueItem MAQueueItem::fromJSON(const MAJSON& json, const MADecodePath& path)
{
    const MAObjectReader reader(json, path);
    MAQueueItem record;
    record.queueID = reader.optional<QString>(u"queue_id");
    // queue_id is optional yet read before this required key. A queue_id that fails to read is
    // therefore reported ahead of a missing queue_item_id.
    record.queueItemID = reader.required<QString>(u"queue_item_id");
    record.name = reader.optional<QString>(u"name");
    record.duration = reader.optional<double>(u"duration");
    record.mediaItem = reader.optional<MAJSON>(u"media_item");
    record.image = reader.optional<MAMediaItemImage>(u"image");
    record.index = reader.optional<qint64>(u"index");
    record.available = reader.optional<bool>(u"available");
    return record;
}

std::optional<MATrack> MAQueueItem::track() const
{
    if (!mediaItem)
        return std::nullopt;
    // Decoding runs anew on every call because nothing is cached; any MADecodeError becomes no
    // track.
    try {
        return mediaItem->decode<MATrack>();
    } catch (const MADecodeError&) {
        return std::nullopt;
    }
}

void MAQueueItem::write(QString& out) const
{
    MAObjectWriter writer(out);
    writer.optionalField(u"queue_id", queueID);
    writer.field(u"queue_item_id", queueItemID);
    writer.optionalField(u"name", name);
    writer.optionalField(u"duration", duration);
    writer.optionalField(u"media_item", mediaItem);
    writer.optionalField(u"image", image);
    writer.optionalField(u"index", index);
    writer.optionalField(u"available", available);
    writer.finish();
}

size_t qHash(const MAQueueItem& value, size_t seed)
{
    return Support::hashFields(seed,
                               value.queueID, value.queueItemID, value.name, value.duration,
                               value.mediaItem, value.image, value.index, value.available);
}

} // namespace MusicAssistantKit
