// Edits of the list the playlist window shows, and the sort menu's reorderings. A local edit goes
// to the Player at once; a remote edit is planned with QueueEditPlan, shown at once and sent
// through the onEditRemote hook strictly after the edit before it has ended, whatever its outcome.
#include "PlaylistModel.h"

#include "AudioCore/Import/PlaylistSortKey.h"
#include "AudioCore/Player/Player.h"
#include "LibraryBrowser/QueueEditPlan.h"
#include "SkinKit/Display/PlaylistText.h"
#include "Support/CancelledError.h"
#include "Support/UserFacingError.h"

namespace Tavlen {

using AudioCore::Track;
using LibraryBrowser::QueueEditPlan;
using MusicBackendKit::QueueEdit;
using MusicBackendKit::RemoteQueueSnapshot;

namespace {

// Copies the int row set into the qint64 set that QueueEditPlan takes. For example, {2, 5} becomes
// {2, 5}.
QSet<qint64> wideRows(const QSet<int>& rows)
{
    QSet<qint64> wide;
    wide.reserve(rows.size());
    for (int row : rows)
        wide.insert(row);
    return wide;
}

} // namespace

void PlaylistModel::removeSelected()
{
    // For a remote queue, the plan drops the playing item from the removal. If that leaves nothing
    // to remove, no edit is sent.
    if (remote_) {
        const QueueEditPlan::Removal plan = QueueEditPlan::remove(wideRows(selectedIndices()), *remote_);
        if (plan.skippedCurrent)
            Q_EMIT noticeRaised(QStringLiteral("Can't remove the playing track"));
        if (!plan.items.isEmpty())
            sendRemote(QueueEdit::remove(plan.items));
        return;
    }
    // A list that is neither remote nor local is empty, so there is nothing to remove.
    if (!hooks_.isLocal())
        return;
    const QSet<int> selected = selectedIndices();
    if (selected.isEmpty())
        return;
    player_.removeTracks(selected);
    // Removal shifts the later rows up, so the selection is pruned to the shown list.
    pruneSelectionToShownList();
}

void PlaylistModel::crop()
{
    if (remote_) {
        // The remote plan removes every unselected item, again keeping the playing one.
        const QueueEditPlan::Removal plan = QueueEditPlan::crop(wideRows(selectedIndices()), *remote_);
        if (plan.skippedCurrent)
            Q_EMIT noticeRaised(QStringLiteral("Can't remove the playing track"));
        if (!plan.items.isEmpty())
            sendRemote(QueueEdit::remove(plan.items));
        return;
    }
    if (!hooks_.isLocal())
        return;
    const QSet<int> selected = selectedIndices();
    if (selected.isEmpty())
        return;
    // The rows to remove are the complement of the selection. For example, 5 rows with {1, 3}
    // selected give {0, 2, 4}.
    QSet<int> others;
    const int count = int(player_.queue().tracks().size());
    others.reserve(count - selected.size());
    for (int row = 0; row < count; ++row)
        if (!selected.contains(row))
            others.insert(row);
    player_.removeTracks(others);
    pruneSelectionToShownList();
}

void PlaylistModel::removeAll()
{
    if (remote_) {
        // Clearing an already empty remote queue sends nothing and leaves the selection and scroll
        // untouched.
        if (remote_->items.isEmpty())
            return;
        sendRemote(QueueEdit::clear());
    } else if (hooks_.isLocal()) {
        player_.clearQueue();
    } else {
        return;
    }
    // Reached only after a clear was sent or done. The selection is dropped and the view returns
    // to the top.
    selectNone();
    setScrollPosition(0);
}

void PlaylistModel::dragSelected(int rows)
{
    // rows is the signed shift of the drag, so 0 moves nothing.
    if (rows == 0)
        return;
    if (remote_) {
        const QueueEditPlan::Move move = QueueEditPlan::move(wideRows(selectedIndices()), rows, *remote_);
        switch (move.kind) {
        case QueueEditPlan::Move::Kind::none: break;
        // A server's queue moves one item per edit, so a multiple selection is refused with a
        // notice instead of being sent.
        case QueueEditPlan::Move::Kind::refusedMultiple:
            Q_EMIT noticeRaised(QStringLiteral("Drag one track at a time"));
            break;
        case QueueEditPlan::Move::Kind::move: sendRemote(QueueEdit::move(move.itemID, move.shift)); break;
        }
        return;
    }
    if (!hooks_.isLocal())
        return;
    const QSet<int> selected = selectedIndices();
    if (!selected.isEmpty())
        player_.moveTracks(selected, rows);
}

// The remote edit chain ------------------------------------------------------------------------------

void PlaylistModel::sendRemote(const QueueEdit& edit)
{
    if (!remote_)
        return;
    // Copied before the optimistic update so that rollBack can restore exactly what was shown
    // before this edit.
    const RemoteQueueSnapshot previous = *remote_;
    // The edit is shown at once; the server's answer only matters if it refuses.
    setRemote(QueueEditPlan::apply(edit, previous));
    // Takes the previous newest completion and installs this edit's as the newest, so the next
    // edit waits on this one.
    std::optional<Support::Completion<void>> prior = std::move(remoteEditChain_);
    const Support::Completion<void> done;
    remoteEditChain_ = done;
    // Started and not awaited. The QPointer lets the coroutine see whether the model was destroyed
    // while it waited.
    runRemoteEdit(QPointer<PlaylistModel>(this), edit, previous, std::move(prior), done);
}

QCoro::Task<void> PlaylistModel::runRemoteEdit(QPointer<PlaylistModel> model, QueueEdit edit,
                                               RemoteQueueSnapshot previous,
                                               std::optional<Support::Completion<void>> prior,
                                               Support::Completion<void> done)
{
    // The next edit goes on when this one ends, however it ends.
    struct Settles {
        Support::Completion<void> done;
        // Resolving in the destructor lets the next edit go on whatever the exit: success,
        // refusal, cancellation, a vanished model or an exception.
        ~Settles() { done.resolve(); }
    } settles{std::move(done)};

    if (prior) {
        auto waiting = prior->wait();
        try {
            co_await std::move(waiting);
        } catch (...) {
            // The edit before ended in any way: this one goes on.
        }
        prior.reset();
    }
    // With the model gone, the hook is not called, but done still resolves through settles.
    if (!model)
        co_return;
    auto editing = model->hooks_.onEditRemote(edit);
    std::exception_ptr failure;
    try {
        co_await std::move(editing);
    } catch (const Support::CancelledError&) {
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    // Success ends here. A failure with the model gone also ends here, with nothing left to
    // restore.
    if (!failure || !model)
        co_return;
    model->rollBack(previous, failure);
}

void PlaylistModel::rollBack(const RemoteQueueSnapshot& previous, const std::exception_ptr& failure)
{
    // Restores only while the same output is shown. After a switch of output, the older snapshot
    // belongs to another queue.
    if (remote_ && remote_->output == previous.output)
        setRemote(previous);
    // The generic text is used unless the failure is a UserFacingError with a non-empty
    // description.
    QString text = QStringLiteral("Music Assistant refused");
    try {
        std::rethrow_exception(failure);
    } catch (const Support::UserFacingError& error) {
        if (const QString description = error.description(); !description.isEmpty())
            text = description;
    } catch (...) {
    }
    Q_EMIT noticeRaised(text);
}

// Sorting -------------------------------------------------------------------------------------------------

void PlaylistModel::sortLocal(const std::function<QString(const Track&)>& key)
{
    // Sorting is local only; a remote queue gets remoteActionRefused instead.
    if (remote_) {
        Q_EMIT remoteActionRefused();
        return;
    }
    if (hooks_.isLocal())
        player_.sortQueue(key);
}

void PlaylistModel::sortByTitle()
{
    // Sorts on rowName, the same text the row shows.
    sortLocal([](const Track& track) { return rowName(track); });
}

void PlaylistModel::sortByFileName()
{
    sortLocal(&AudioCore::PlaylistSortKey::fileName);
}

void PlaylistModel::sortByPath()
{
    sortLocal(&AudioCore::PlaylistSortKey::path);
}

void PlaylistModel::reverseList()
{
    // Same refusal rule as sortLocal.
    if (remote_) {
        Q_EMIT remoteActionRefused();
        return;
    }
    if (hooks_.isLocal())
        player_.reverseQueue();
}

void PlaylistModel::randomizeList()
{
    // Same refusal rule as sortLocal.
    if (remote_) {
        Q_EMIT remoteActionRefused();
        return;
    }
    if (hooks_.isLocal())
        player_.randomizeQueue();
}

} // namespace Tavlen
