/*
 * Reads, writes and hashes the state of one player queue. Only queue_id is required; the other
 * twelve fields are optional. The current and next entries are nested MAQueueItem records, read
 * and written through MAQueueItem's own fromJSON and write. fromJSON, write and qHash walk the
 * fields in the same order, so a new field needs a line in all three.
 */
#include "MusicAssistantKit/Models/MAPlayerQueue.h"

#include "MusicAssistantKit/MAObjectReader.h"
#include "MusicAssistantKit/MAObjectWriter.h"
#include "Support/HashCombine.h"

namespace MusicAssistantKit {

MAPlayerQueue MAPlayerQueue::fromJSON(const MAJSON& json, const MADecodePath& path)
{
    const MAObjectReader reader(json, path);
    MAPlayerQueue record;
    // queue_id is read first. If it is missing or unreadable, its error is the one reported, even
    // when later fields would also fail.
    record.queueID = reader.required<QString>(u"queue_id");
    record.active = reader.optional<bool>(u"active");
    record.displayName = reader.optional<QString>(u"display_name");
    record.available = reader.optional<bool>(u"available");
    record.items = reader.optional<qint64>(u"items");
    record.shuffleEnabled = reader.optional<bool>(u"shuffle_enabled");
    record.repeatMode = reader.optional<QString>(u"repeat_mode");
    record.currentIndex = reader.optional<qint64>(u"current_index");
    record.elapsedTime = reader.optional<double>(u"elapsed_time");
    record.elapsedTimeLastUpdated = reader.optional<double>(u"elapsed_time_last_updated");
    record.state = reader.optional<QString>(u"state");
    record.currentItem = reader.optional<MAQueueItem>(u"current_item");
    record.nextItem = reader.optional<MAQueueItem>(u"next_item");
    return record;
}

void MAPlayerQueue::write(QString& out) const
{
    MAObjectWriter writer(out);
    // queue_id goes out through field, not optionalField, because the struct always holds a value
    // for it.
    writer.field(u"queue_id", queueID);
    writer.optionalField(u"active", active);
    writer.optionalField(u"display_name", displayName);
    writer.optionalField(u"available", available);
    writer.optionalField(u"items", items);
    writer.optionalField(u"shuffle_enabled", shuffleEnabled);
    writer.optionalField(u"repeat_mode", repeatMode);
    writer.optionalField(u"current_index", currentIndex);
    writer.optionalField(u"elapsed_time", elapsedTime);
    writer.optionalField(u"elapsed_time_last_updated", elapsedTimeLastUpdated);
    writer.optionalField(u"state", state);
    writer.optionalField(u"current_item", currentItem);
    writer.optionalField(u"next_item", nextItem);
    writer.finish();
}

size_t qHash(const MAPlayerQueue& value, size_t seed)
{
    // Covers all thirteen fields; the nested entries are hashed through MAQueueItem's qHash.
    return Support::hashFields(seed,
                               value.queueID, value.active, value.displayName, value.available,
                               value.items, value.shuffleEnabled, value.repeatMode,
                               value.currentIndex, value.elapsedTime, value.elapsedTimeLastUpdated,
                               value.state, value.currentItem, value.nextItem);
}

} // namespace MusicAssistantKit
