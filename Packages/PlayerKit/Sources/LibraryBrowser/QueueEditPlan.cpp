/*
 * Plans queue edits against a remote queue snapshot and predicts the snapshot that results. remove
 * and crop turn selected row indices into items to remove, dropping out-of-range rows and never
 * including the current item. move accepts a single selected row and clamps its shift to the
 * queue. apply replays an edit on a copy of the snapshot, renumbers the rows and finds the current
 * item again by id.
 */
#include "LibraryBrowser/QueueEditPlan.h"

#include "LibraryBrowser/QueueRows.h"

#include <algorithm>

namespace LibraryBrowser {

using MusicBackendKit::QueueEdit;
using MusicBackendKit::RemoteQueueItem;
using MusicBackendKit::RemoteQueueSnapshot;

namespace {

QueueEditPlan::Removal queueEditPlanRemoval(QList<qint64> rows, const RemoteQueueSnapshot& snapshot)
{
    const qint64 count = snapshot.items.size();
    // Sorting and removing duplicates keeps removal.items in queue order with each item listed
    // once.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    QueueEditPlan::Removal removal;
    for (qint64 row : std::as_const(rows)) {
        if (row < 0 || row >= count)
            continue;
        // The current item is never removed; skippedCurrent tells the caller it was left out.
        if (snapshot.currentIndex && *snapshot.currentIndex == row) {
            removal.skippedCurrent = true;
            continue;
        }
        removal.items.append(snapshot.items[row]);
    }
    return removal;
}

} // namespace

QueueEditPlan::Removal QueueEditPlan::remove(const QSet<qint64>& selected, const RemoteQueueSnapshot& snapshot)
{
    return queueEditPlanRemoval(QList<qint64>(selected.begin(), selected.end()), snapshot);
}

QueueEditPlan::Removal QueueEditPlan::crop(const QSet<qint64>& selected, const RemoteQueueSnapshot& snapshot)
{
    // crop removes the rows QueueRows::indicesToRemove derives from the selection and queue
    // length, under the same range and current-item rules as remove.
    return queueEditPlanRemoval(QueueRows::indicesToRemove(selected, snapshot.items.size()), snapshot);
}

QueueEditPlan::Move QueueEditPlan::move(const QSet<qint64>& selected, qint64 offset, const RemoteQueueSnapshot& snapshot)
{
    if (offset == 0 || selected.isEmpty())
        return Move::none();
    // More than one selected row is refused rather than planned.
    if (selected.size() > 1)
        return Move::refusedMultiple();
    const qint64 row = *selected.begin();
    const qint64 count = snapshot.items.size();
    if (row < 0 || row >= count)
        return Move::none();
    // Clamp through the distance to either end, so no offset overflows.
    const qint64 shift = std::clamp(offset, -row, count - 1 - row);
    // With 5 rows, row 2 and offset +10 gives shift 2, and offset −7 gives −2; moving the last row
    // down gives 0 and plans nothing.
    if (shift == 0)
        return Move::none();
    return Move::move(snapshot.items[row].id, shift);
}

RemoteQueueSnapshot QueueEditPlan::apply(const QueueEdit& edit, const RemoteQueueSnapshot& snapshot)
{
    const qint64 count = snapshot.items.size();
    std::optional<QString> currentID;
    // The current item is remembered by id so it can be found again after rows shift.
    if (snapshot.currentIndex && *snapshot.currentIndex >= 0 && *snapshot.currentIndex < count)
        currentID = snapshot.items[*snapshot.currentIndex].id;

    QList<RemoteQueueItem> items = snapshot.items;
    switch (edit.kind) {
    case QueueEdit::Kind::play:
        // play changes no rows, so the snapshot is returned as it is.
        return snapshot;
    case QueueEdit::Kind::remove: {
        QSet<QString> ids;
        for (const RemoteQueueItem& item : edit.items)
            ids.insert(item.id);
        items.removeIf([&ids](const RemoteQueueItem& item) { return ids.contains(item.id); });
        break;
    }
    case QueueEdit::Kind::move: {
        const auto it = std::find_if(items.begin(), items.end(),
                                     [&edit](const RemoteQueueItem& item) { return item.id == edit.itemID; });
        if (it == items.end())
            return snapshot;
        const qint64 from = it - items.begin();
        // The inner clamp bounds the shift to ±count so that from + shift cannot overflow, and the
        // outer clamp keeps the target inside the list: from 1, shift 9, count 4 gives 1 + 4 = 5,
        // clamped to 3.
        const qint64 to = std::clamp(from + std::clamp(edit.shift, -count, count), qint64(0), count - 1);
        items.move(from, to);
        break;
    }
    case QueueEdit::Kind::clear:
        items.clear();
        break;
    }

    RemoteQueueSnapshot result = snapshot;
    for (qsizetype i = 0; i < items.size(); ++i)
        items[i].index = i;
    const qint64 left = count - items.size();
    // total shrinks by the number of rows removed but never falls below the items held: total 100
    // with 10 items and 3 removed gives 97.
    result.total = std::max<qint64>(snapshot.total - left, items.size());
    // When the current item was removed or cleared, the result has no current index.
    result.currentIndex.reset();
    if (currentID) {
        for (qsizetype i = 0; i < items.size(); ++i) {
            if (items[i].id == *currentID) {
                result.currentIndex = i;
                break;
            }
        }
    }
    result.items = std::move(items);
    return result;
}

} // namespace LibraryBrowser
