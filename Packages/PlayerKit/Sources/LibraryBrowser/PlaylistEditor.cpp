/*
 * Carries each playlist edit through three steps. A public edit checks rights and bounds,
 * snapshots the rows, shows the edited rows at once and bumps generation_. enqueue then hands a
 * work to the single runQueue worker. runRemoval or runMove calls the backend and either clears
 * pending and schedules a re-read, or passes the snapshot to fail, which restores it and keeps a
 * retry closure. refetch drops its result when generation_ moved, an edit is pending or its
 * LatestOnly ticket is no longer current.
 */
#include "LibraryBrowser/PlaylistEditor.h"

#include "LibraryBrowser/PlaylistPositions.h"
#include "MusicBackendKit/MusicBackendError.h"
#include "Support/CancelledError.h"
#include "Support/ErrorSentence.h"
#include "Support/Logging.h"

TAVLEN_LOGGING_CATEGORY(lcPlaylistEditor, "PlaylistEditor")

using MusicBackendKit::BackendCapabilities;
using MusicBackendKit::LibraryPlaylist;
using MusicBackendKit::LibraryTrack;
using MusicBackendKit::MediaID;
using MusicBackendKit::MusicBackend;
using MusicBackendKit::MusicBackendError;
using MusicBackendKit::PlaylistEditing;
using Support::CancellationToken;

namespace LibraryBrowser {

QString PlaylistEditor::PendingEdit::text() const
{
    // A removing edit with count 0 falls through to the plural form, "Removing 0 tracks…".
    if (kind == Kind::moving)
        return QStringLiteral("Moving\u2026");
    if (count == 1)
        return QStringLiteral("Removing 1 track\u2026");
    return QStringLiteral("Removing %1 tracks\u2026").arg(count);
}

PlaylistEditor::PlaylistEditor(std::shared_ptr<MusicBackend> backend, std::chrono::milliseconds refetchFallback,
                               Support::Sleeper& sleeper)
    : backend_(std::move(backend)), refetchFallback_(refetchFallback), sleeper_(sleeper),
      queue_(std::make_shared<EditQueue>())
{
}

PlaylistEditor::~PlaylistEditor() = default;

// Observable state -------------------------------------------------------------------------------

void PlaylistEditor::setPlaylist(std::optional<LibraryPlaylist> playlist)
{
    // Each setter compares first, so setting an unchanged value emits no signal.
    if (playlist_ == playlist)
        return;
    playlist_ = std::move(playlist);
    Q_EMIT playlistChanged();
}

void PlaylistEditor::setRows(Rows rows)
{
    if (rows_ == rows)
        return;
    rows_ = std::move(rows);
    Q_EMIT rowsChanged();
}

void PlaylistEditor::setPending(std::optional<PendingEdit> pending)
{
    if (pending_ == pending)
        return;
    pending_ = pending;
    Q_EMIT pendingChanged();
}

void PlaylistEditor::setError(std::optional<QString> error)
{
    if (error_ == error)
        return;
    error_ = std::move(error);
    Q_EMIT errorChanged();
}

void PlaylistEditor::setReorderRefused(bool refused)
{
    if (reorderRefused_ == refused)
        return;
    reorderRefused_ = refused;
    Q_EMIT reorderRefusedChanged();
}

// Sets the rows and tells onRows.
void PlaylistEditor::showRows(Rows rows)
{
    // setRows takes its argument by value, so the local is moved-from here and onRows is handed
    // rows_. onRows is called even when setRows found the rows equal and emitted nothing.
    setRows(std::move(rows));
    if (onRows)
        onRows(rows_);
}

bool PlaylistEditor::hasEditRights(PlaylistEditing right) const
{
    // All three must hold: a playlist is open, the backend offers playlist editing at all, and
    // this playlist grants the given right.
    return playlist_ && backend_->capabilities().contains(BackendCapabilities::playlistEditing)
           && playlist_->editing.contains(right);
}

bool PlaylistEditor::canRemove() const
{
    // While pending_ is set, neither remove nor move queues anything, so the open playlist has at
    // most one edit in flight.
    return !pending_ && hasEditRights(PlaylistEditing::addRemove);
}

bool PlaylistEditor::canReorder() const
{
    return !pending_ && !reorderRefused_ && hasEditRights(PlaylistEditing::reorder);
}

bool PlaylistEditor::reorderNeedsNewerServer() const
{
    // hasEditRights runs first and short-circuits, which also guarantees playlist_ is set before
    // it is dereferenced. The result is true when removal works but reorder is either not granted
    // or was refused by the source as unsupported.
    return hasEditRights(PlaylistEditing::addRemove)
           && (!playlist_->editing.contains(PlaylistEditing::reorder) || reorderRefused_);
}

// Opening and closing ----------------------------------------------------------------------------

void PlaylistEditor::open(LibraryPlaylist playlist, QList<LibraryTrack> rows)
{
    // Only a different playlist, or opening after none, resets the per-playlist state. Reopening
    // the same id keeps a pending edit, its error and its retry, so the queued work's outcome
    // still lands on it.
    if (!playlist_ || !(playlist_->id == playlist.id)) {
        setPending(std::nullopt);
        setError(std::nullopt);
        retryEdit_ = {};
        setReorderRefused(false);
    }
    setPlaylist(std::move(playlist));
    // Any re-read already running compared against the old generation, so it drops its result
    // instead of replacing these rows.
    ++generation_;
    // Uses setRows, not showRows, so onRows is not told of these rows.
    setRows(std::move(rows));
}

void PlaylistEditor::close()
{
    setPlaylist(std::nullopt);
    setRows({});
    setPending(std::nullopt);
    setError(std::nullopt);
    retryEdit_ = {};
    // The edit queue is left alone. A work already queued still runs, and its pending and restored
    // rows only land if that playlist is open again, because runRemoval, runMove and fail check
    // isOpen.
    ++generation_;
    // Both the immediate ticket and the scheduled path are invalidated, so no re-read begun before
    // the close can show rows after it.
    refetches_.invalidate();
    cancelRefetches();
}

bool PlaylistEditor::isOpen(const MediaID& id) const
{
    return playlist_ && playlist_->id == id;
}

void PlaylistEditor::reloadIfOpen(const MediaID& id)
{
    if (!isOpen(id))
        return;
    // A waiting or running scheduled re-read is cancelled first. The fresh ticket from refetches_
    // marks this read as the latest immediate one. The returned task is not kept.
    cancelRefetches();
    const Support::LatestOnly::Ticket ticket = refetches_.begin();
    [[maybe_unused]] QCoro::Task<void> task = refetch(weak_from_this(), id, ticket, false);
}

// Edits ------------------------------------------------------------------------------------------

bool PlaylistEditor::remove(const QSet<MediaID>& selected)
{
    if (!canRemove())
        return false;
    // Positions come back sorted high to low. An empty list means none of the selected ids is
    // among the rows, so nothing is queued.
    const QList<qint64> positions = PlaylistPositions::positions(selected, rows_);
    if (positions.isEmpty())
        return false;
    const std::weak_ptr<PlaylistEditor> weak = weak_from_this();
    // The retry holds only the selection and a weak editor, so retrying recomputes positions from
    // the rows as they are at that moment.
    return queueRemoval(positions, positions.size(), [weak, selected] {
        if (const auto editor = weak.lock())
            editor->remove(selected);
    });
}

bool PlaylistEditor::remove(const QList<IndexedID>& rows)
{
    if (!canRemove())
        return false;
    // The set drops duplicate indices. An entry counts only if its index is in range and the row
    // there still holds the given id, so a stale index is skipped.
    QSet<qsizetype> kept;
    for (const IndexedID& row : rows)
        if (row.first >= 0 && row.first < rows_.size() && rows_.at(row.first).id == row.second)
            kept.insert(row.first);
    if (kept.isEmpty())
        return false;
    QList<qint64> positions;
    positions.reserve(kept.size());
    for (const qsizetype index : kept)
        positions.append(PlaylistPositions::position(index, rows_));
    // Sorted high to low, matching the order PlaylistPositions::positions gives the other
    // overload.
    std::sort(positions.begin(), positions.end(), std::greater<>());
    const std::weak_ptr<PlaylistEditor> weak = weak_from_this();
    // rowCount is the number of distinct valid rows and feeds the pending text. For example,
    // entries (2,a), (2,a) and (9,x) over 5 rows, with row 2 holding a, keep {2} and show
    // "Removing 1 track…".
    return queueRemoval(positions, kept.size(), [weak, rows] {
        if (const auto editor = weak.lock())
            editor->remove(rows);
    });
}

bool PlaylistEditor::queueRemoval(const QList<qint64>& positions, qint64 rowCount, std::function<void()> retry)
{
    // The snapshot is taken before the optimistic change so fail can put the rows back exactly.
    // playlist_ is set because every caller passed canRemove.
    const Rows previous = rows_;
    const MediaID id = playlist_->id;
    setError(std::nullopt);
    setPending(PendingEdit::removing(rowCount));
    // The removed rows vanish at once and the rest are renumbered 1..n, so later index-to-position
    // lookups match the edited list.
    showRows(PlaylistPositions::renumber(rows_, positions));
    // A re-read already in flight was taken before this edit and must not overwrite the optimistic
    // rows.
    ++generation_;
    const std::weak_ptr<PlaylistEditor> weak = weak_from_this();
    // The work captures values and a weak editor only, so it can wait in the queue past a close or
    // the editor's destruction.
    enqueue([weak, positions, id, previous, retry] { return runRemoval(weak, positions, id, previous, retry); });
    return true;
}

bool PlaylistEditor::move(const QSet<qsizetype>& fromIndices, qsizetype destination)
{
    // Only a single-row drag is handled. A drag of several rows, or of none, returns false.
    if (fromIndices.size() != 1)
        return false;
    const qsizetype source = *fromIndices.cbegin();
    if (source < 0 || source >= rows_.size())
        return false;
    // The drop slot lies before destination, so moving down lands one index lower. Source 1
    // dropped before 4 ends at index 3, while source 3 dropped before 1 ends at 1.
    return move(source, PlaylistPositions::finalIndex(source, destination));
}

bool PlaylistEditor::moveUp(const MediaID& id)
{
    const auto found = std::find_if(rows_.cbegin(), rows_.cend(), [&](const LibraryTrack& t) { return t.id == id; });
    // An unknown id, or the first row, cannot move up.
    if (found == rows_.cend() || found == rows_.cbegin())
        return false;
    const qsizetype index = found - rows_.cbegin();
    return move(index, index - 1);
}

bool PlaylistEditor::moveDown(const MediaID& id)
{
    const auto found = std::find_if(rows_.cbegin(), rows_.cend(), [&](const LibraryTrack& t) { return t.id == id; });
    if (found == rows_.cend())
        return false;
    const qsizetype index = found - rows_.cbegin();
    if (index == rows_.size() - 1)
        return false;
    return move(index, index + 1);
}

bool PlaylistEditor::move(qsizetype source, qsizetype finalIndex)
{
    if (!canReorder())
        return false;
    if (source < 0 || source >= rows_.size() || finalIndex < 0 || finalIndex >= rows_.size() || source == finalIndex)
        return false;
    // Both positions are read before the optimistic move, naming the track's current slot and the
    // slot of the row it will take over. With rows at positions 1..4, moving index 0 to index 2
    // sends 1 and 3.
    const qint64 sourcePosition = PlaylistPositions::position(source, rows_);
    const qint64 targetPosition = PlaylistPositions::position(finalIndex, rows_);
    const Rows previous = rows_;
    const MediaID id = playlist_->id;
    setError(std::nullopt);
    setPending(PendingEdit::moving());
    showRows(PlaylistPositions::moving(rows_, source, finalIndex));
    ++generation_;

    const std::weak_ptr<PlaylistEditor> weak = weak_from_this();
    const MediaID movedTrack = previous.at(source).id;
    // The retry follows the track by id, not by index, because a re-read may have shifted it. It
    // keeps the original finalIndex and does nothing if the track is gone. The inner move returns
    // false if that index is now out of range.
    std::function<void()> retry = [weak, movedTrack, finalIndex] {
        const auto editor = weak.lock();
        if (!editor)
            return;
        const Rows& rows = editor->rows_;
        const auto found = std::find_if(rows.cbegin(), rows.cend(),
                                        [&](const LibraryTrack& t) { return t.id == movedTrack; });
        if (found != rows.cend())
            editor->move(found - rows.cbegin(), finalIndex);
    };
    enqueue([weak, sourcePosition, targetPosition, id, previous, retry] {
        return runMove(weak, sourcePosition, targetPosition, id, previous, retry);
    });
    return true;
}

void PlaylistEditor::dismissError()
{
    setError(std::nullopt);
    retryEdit_ = {};
}

void PlaylistEditor::retry()
{
    // The closure is taken out before it runs, so a failure inside it can store a fresh retry and
    // a second call does nothing. If the edit is now refused (another edit pending, row gone),
    // nothing is queued and the error stays cleared.
    const std::function<void()> action = std::exchange(retryEdit_, {});
    setError(std::nullopt);
    if (action)
        action();
}

// The queue and its works ------------------------------------------------------------------------

void PlaylistEditor::enqueue(Work work)
{
    queue_->works.push_back(std::move(work));
    // A running worker rechecks the deque after each work, so it will reach this one. A second
    // worker could send two edits to the source at once.
    if (queue_->running)
        return;
    queue_->running = true;
    // The worker holds the shared queue, not the editor, so it and its deque live on if the editor
    // is destroyed mid-edit. The task handle is not kept.
    [[maybe_unused]] QCoro::Task<void> worker = runQueue(queue_);
}

QCoro::Task<void> PlaylistEditor::runQueue(std::shared_ptr<EditQueue> queue)
{
    while (!queue->works.empty()) {
        // The work is moved out and popped before it runs, so works queued while it awaits land
        // behind it and are picked up by the loop.
        const Work work = std::move(queue->works.front());
        queue->works.pop_front();
        auto running = work();
        co_await std::move(running);
    }
    // Reset only once the deque is empty, so the next enqueue starts a new worker.
    queue->running = false;
}

QCoro::Task<void> PlaylistEditor::runRemoval(std::weak_ptr<PlaylistEditor> weak, QList<qint64> positions, MediaID id,
                                             Rows previous, std::function<void()> retry)
{
    // A work whose editor is gone ends here without calling the backend. Otherwise the strong
    // pointer keeps the editor alive until the call finishes.
    const std::shared_ptr<PlaylistEditor> editor = weak.lock();
    if (!editor)
        co_return;
    std::exception_ptr failure;
    try {
        auto removing = editor->backend_->remove(positions, id, CancellationToken());
        co_await std::move(removing);
    } catch (...) {
        // Any error, of any type, is kept and later passed to fail with the snapshot.
        failure = std::current_exception();
    }
    if (failure) {
        editor->fail(failure, std::move(previous), id, std::move(retry));
        co_return;
    }
    qCInfo(lcPlaylistEditor, "removed %lld track(s) from a playlist", static_cast<long long>(positions.size()));
    // Cleared only when this playlist is still open. After a switch to another playlist, pending_
    // may belong to that playlist's own edit.
    if (editor->isOpen(id))
        editor->setPending(std::nullopt);
    // Scheduled even after a close, because refetch itself drops the result unless the playlist is
    // open.
    editor->scheduleRefetch(id, editor->refetchFallback_);
}

QCoro::Task<void> PlaylistEditor::runMove(std::weak_ptr<PlaylistEditor> weak, qint64 sourcePosition,
                                          qint64 targetPosition, MediaID id, Rows previous,
                                          std::function<void()> retry)
{
    const std::shared_ptr<PlaylistEditor> editor = weak.lock();
    if (!editor)
        co_return;
    std::exception_ptr failure;
    try {
        auto moving = editor->backend_->movePlaylistTrack(id, sourcePosition, targetPosition, CancellationToken());
        co_await std::move(moving);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // The error is rethrown only to inspect its type. An unsupported reorder sets
        // reorderRefused_, even if the playlist has since closed, which turns canReorder off and
        // reorderNeedsNewerServer on. Every error then goes to fail.
        try {
            std::rethrow_exception(failure);
        } catch (const MusicBackendError& e) {
            if (e.kind() == MusicBackendError::Kind::unsupported)
                editor->setReorderRefused(true);
        } catch (...) {
        }
        editor->fail(failure, std::move(previous), id, std::move(retry));
        co_return;
    }
    if (editor->isOpen(id))
        editor->setPending(std::nullopt);
    editor->scheduleRefetch(id, std::chrono::milliseconds(0));
}

void PlaylistEditor::fail(const std::exception_ptr& error, Rows previous, const MediaID& id,
                          std::function<void()> retry)
{
    qCInfo(lcPlaylistEditor, "playlist edit failed");
    // A failure for a playlist that is no longer open changes nothing on screen and keeps no
    // retry.
    if (!isOpen(id))
        return;
    setPending(std::nullopt);
    // Bumped before the snapshot is shown, so a re-read begun against the optimistic rows is
    // dropped.
    ++generation_;
    showRows(std::move(previous));
    setError(Support::errorSentenceOrUnknown(error));
    retryEdit_ = std::move(retry);
}

// Re-reads ---------------------------------------------------------------------------------------

void PlaylistEditor::cancelRefetches()
{
    // Cancels only the scheduled path: the timer that has not fired and a fallback read already
    // running. refetches_ is untouched.
    fallbackTimer_.cancel();
    fallbackRefetches_.invalidate();
}

void PlaylistEditor::scheduleRefetch(const MediaID& id, std::chrono::milliseconds delay)
{
    cancelRefetches();
    const std::weak_ptr<PlaylistEditor> weak = weak_from_this();
    // ClockTimer runs even a zero delay through the event loop, never inside this call.
    fallbackTimer_.start(sleeper_, delay, [weak, id] {
        const auto editor = weak.lock();
        if (!editor)
            return;
        // The ticket is taken when the timer fires, not when it is scheduled, so a later
        // cancelRefetches also invalidates a read already begun.
        const Support::LatestOnly::Ticket ticket = editor->fallbackRefetches_.begin();
        [[maybe_unused]] QCoro::Task<void> task = refetch(weak, id, ticket, true);
    });
}

QCoro::Task<void> PlaylistEditor::refetch(std::weak_ptr<PlaylistEditor> weak, MediaID id,
                                          Support::LatestOnly::Ticket ticket, bool fromFallback)
{
    std::shared_ptr<PlaylistEditor> editor = weak.lock();
    if (!editor)
        co_return;
    // The generation at the start is compared after the read. Any open, close, queued edit or
    // handled failure in between makes the rows stale.
    const qint64 token = editor->generation_;
    std::optional<Rows> rows;
    try {
        // The ticket's token lets the read be cancelled. A cancelled read ends silently; any other
        // failure is logged and leaves the current rows.
        auto reading = editor->backend_->tracksOfPlaylist(id, ticket.token);
        rows = co_await std::move(reading);
    } catch (const Support::CancelledError&) {
        co_return;
    } catch (...) {
        qCInfo(lcPlaylistEditor, "playlist refetch failed");
        co_return;
    }
    const Support::LatestOnly& guard = fromFallback ? editor->fallbackRefetches_ : editor->refetches_;
    // The ticket is checked against the LatestOnly that issued it. For example, if a move is
    // accepted and its zero-delay re-read starts, then a removal queued meanwhile bumps
    // generation_ and sets pending_. The read is dropped, and the removal's own re-read confirms
    // it later.
    if (!guard.isCurrent(ticket) || !editor->isOpen(id) || editor->generation_ != token || editor->pending_)
        co_return;
    editor->showRows(std::move(*rows));
}

} // namespace LibraryBrowser
