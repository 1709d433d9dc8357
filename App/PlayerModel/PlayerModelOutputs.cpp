// Output selection and library play: which output the transport, the library and the playlist
// window address, how a change of output moves or keeps the running playback, the output
// picker's grouping steps, reconciling the selection with a fresh list, and library play on the
// selected output.
//
// Chains: transfers and step lists are each a chain of SharedCompletions. A new link captures
// the previous link's completion and awaits it first, so transfers (and step lists) run strictly
// in the order they were asked for; nothing cancels a link, and a link whose model has gone ends
// at its next check. A move step waits for the transfer it started before the next step.
#include "PlayerModel.h"

#include "AudioCore/Player/Player.h"
#include "LibraryBrowser/LibraryFallbackController.h"
#include "LibraryBrowser/LibrarySourceController.h"
#include "LibraryBrowser/LocalPlaybackGate.h"
#include "LibraryBrowser/OutputMove.h"
#include "LibraryBrowser/OutputPickerModel.h"
#include "LibraryBrowser/PlaybackRouter.h"
#include "LibraryBrowser/ThisMacFeedState.h"
#include "PlaybackLog.h"
#include "SendspinPlayback/SendspinPlayer.h"

#include <QTextBoundaryFinder>

namespace Tavlen {

using LibraryBrowser::LocalPlaybackGate;
using LibraryBrowser::OutputMove;
using LibraryBrowser::OutputSelection;
using LibraryBrowser::ThisMacFeed;
using LibraryBrowser::ThisMacFeedEvent;
using MusicBackendKit::BackendCapabilities;
using MusicBackendKit::NowPlaying;
using MusicBackendKit::OutputDevice;

// Selecting an output ------------------------------------------------------------------------

void PlayerModel::selectOutput(const OutputDevice::ID& id)
{
    // Picking the output already selected changes nothing and posts nothing.
    if (id == selectedOutput_)
        return;
    const OutputDevice::ID from = selectedOutput_;
    // The playback state counts only if it belongs to the old output. If it belongs to another
    // output, the move is decided as if playback were stopped.
    const NowPlaying::State sourceState = nowPlaying_.output == from ? nowPlaying_.state : NowPlaying::State::stopped;
    const OutputMove move = OutputMove::decide(from, id, sourceState, feedState_->feed());

    if (move.kind == OutputMove::Kind::transfer && id == OutputDevice::thisMacID()) {
        // Before the transfer goes out, so that the stream it starts counts as asked for.
        ownStreamRequested_ = true;
        // The feed switches only when it differs, and observeNowPlaying re-runs only in that case.
        if (feedState_->feed() != ThisMacFeed::musicAssistant) {
            feedState_->setFeed(ThisMacFeed::musicAssistant);
            observeNowPlaying();
        }
    }
    // Every kind of move, keepLocal included, ends with the new output selected.
    setSelectedOutput(id);

    switch (move.kind) {
    case OutputMove::Kind::select:
        return;
    case OutputMove::Kind::keepLocal:
        // The selection changes, but the local playback keeps running, and the notice says so.
        postNow(OutputMove::localStaysText());
        return;
    case OutputMove::Kind::transfer: {
        // The new completion is stored before the task starts, so a transfer asked for next awaits
        // this one. The backend is captured now.
        const Completion done;
        std::optional<Completion> previous = std::exchange(outputMoveTask_, done);
        runTransfer(QPointer<PlayerModel>(this), std::move(previous), router_->remote(), from, id, move.autoPlay, done);
        return;
    }
    }
}

QCoro::Task<void> PlayerModel::runTransfer(QPointer<PlayerModel> model, std::optional<Completion> previous,
                                           std::shared_ptr<MusicBackendKit::MusicBackend> backend, OutputDevice::ID from,
                                           OutputDevice::ID to, bool autoPlay, Completion done)
{
    // A failure of the earlier link is swallowed here; only the order of the chain matters.
    if (previous) {
        try {
            auto waiting = previous->wait();
            co_await std::move(waiting);
        } catch (...) {
        }
    }
    // done is still resolved, so that later links in the chain do not wait forever.
    if (!model) {
        done.resolve();
        co_return;
    }
    std::exception_ptr failure;
    try {
        auto moving = backend->transfer(from, to, autoPlay, {});
        co_await std::move(moving);
    } catch (...) {
        failure = std::current_exception();
    }
    // A failure is reported only while the model exists. The feed is reset only when the target
    // was this Mac.
    if (failure && model) {
        if (to == OutputDevice::thisMacID())
            model->resetFeedAfterFailedRequest();
        model->showBackendFailure(failure);
    }
    // Reached on success and on failure alike, which releases the next link.
    done.resolve();
}

// The feed ---------------------------------------------------------------------------------

void PlayerModel::applyFeed(const ThisMacFeedEvent& event)
{
    // When the event leaves the feed unchanged, nothing is set and observeNowPlaying does not run.
    const ThisMacFeed next = LibraryBrowser::after(event);
    if (next == feedState_->feed())
        return;
    feedState_->setFeed(next);
    observeNowPlaying();
}

bool PlayerModel::sendspinStreaming() const
{
    // False when there is no Sendspin player.
    return sendspin_ && sendspin_->isStreaming();
}

void PlayerModel::resetFeedAfterFailedRequest()
{
    // The request is over: a stream the server starts later by itself is not the one asked for.
    ownStreamRequested_ = false;
    // The failure event carries whether Sendspin is streaming right now, and applyFeed acts only
    // if the resulting feed differs.
    applyFeed(ThisMacFeedEvent::musicAssistantPlayFailed(sendspinStreaming()));
}

// Refreshing the outputs -----------------------------------------------------------------------

QCoro::Task<void> PlayerModel::refreshOutputs()
{
    // Both are taken before the await: the copy keeps the picker alive even if the model is
    // destroyed meanwhile.
    const QPointer<PlayerModel> self(this);
    const std::shared_ptr<LibraryBrowser::OutputPickerModel> picker = outputPicker_;
    auto refreshing = picker->refresh();
    co_await std::move(refreshing);
    // While the picker has a hint, the fresh list is not used to reconcile the selection.
    if (!self || picker->hint())
        co_return;
    const QList<OutputDevice> devices = picker->devices();
    const OutputSelection reconciled = self->outputSelection_.reconciled(devices);
    if (reconciled == self->outputSelection_)
        co_return;
    self->setOutputSelection(reconciled);
    // If the leader is unchanged, the selection updates quietly with no notice.
    if (reconciled.leader == self->selectedOutput_)
        co_return;
    // This sets the selection directly instead of calling selectOutput, so no transfer starts.
    self->setSelectedOutput(reconciled.leader);
    // If the leader is missing from the list, this Mac's name is shown.
    QString name = OutputDevice::thisMac().name;
    for (const OutputDevice& device : devices) {
        if (device.id == reconciled.leader) {
            name = device.name;
            break;
        }
    }
    const QString prefix = QStringLiteral("Output switched to ");
    // The prefix is 19 characters long, so the name gets 12. For example, "Living Room Speaker"
    // becomes "Living Room ".
    self->postNow(prefix + truncated(name, 31 - prefix.size()));
}

QString PlayerModel::truncated(const QString& text, qsizetype limit)
{
    // A limit of zero or less, or empty text, gives an empty string.
    if (limit <= 0 || text.isEmpty())
        return {};
    QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    // The cut falls only at the end of a grapheme cluster, so a cluster is never split. If the
    // first cluster is longer than the limit, the result is empty.
    for (qsizetype next = clusters.toNextBoundary(); next > 0; next = clusters.toNextBoundary()) {
        if (next > limit)
            break;
        end = next;
    }
    return text.left(end);
}

// The picker's steps -----------------------------------------------------------------------------

void PlayerModel::applyOutputSelection(OutputSelection selection, QList<OutputSelection::Step> steps)
{
    // An empty step list does not even change the selection.
    if (steps.isEmpty())
        return;
    // The old selection is kept so it can be restored if a grouping step fails before any move.
    OutputSelection old = outputSelection_;
    setOutputSelection(std::move(selection));
    const Completion done;
    // This chain is separate from the transfer chain, so step lists wait only for earlier step
    // lists.
    std::optional<Completion> previous = std::exchange(outputSelectionTask_, done);
    runOutputSteps(QPointer<PlayerModel>(this), std::move(previous), std::move(steps), router_->remote(),
                   std::move(old), done);
}

QCoro::Task<void> PlayerModel::runOutputSteps(QPointer<PlayerModel> model, std::optional<Completion> previous,
                                              QList<OutputSelection::Step> steps,
                                              std::shared_ptr<MusicBackendKit::MusicBackend> backend,
                                              OutputSelection old, Completion done)
{
    if (previous) {
        try {
            auto waiting = previous->wait();
            co_await std::move(waiting);
        } catch (...) {
        }
    }
    bool moved = false;
    for (const OutputSelection::Step& step : std::as_const(steps)) {
        if (step.kind == OutputSelection::Step::Kind::move) {
            // If the model is gone, the step list stops at its next move.
            if (!model)
                break;
            model->selectOutput(step.to);
            moved = true;
            // This is the transfer that selectOutput just started. If it started none, the latest
            // earlier transfer, if any, is awaited instead.
            const std::optional<Completion> transfer = model->outputMoveTask_;
            if (transfer) {
                try {
                    auto waiting = transfer->wait();
                    co_await std::move(waiting);
                } catch (...) {
                }
            }
            continue;
        }
        std::exception_ptr failure;
        try {
            // Grouping steps use the backend captured at request time and still run after the
            // model has gone.
            auto grouping = backend->setGroupMembers(step.leader, step.add, step.remove, {});
            co_await std::move(grouping);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!failure)
            continue;
        if (model) {
            // After a move, the selection rolls back to the current output alone. Without a move,
            // it returns to the old selection.
            model->setOutputSelection(moved ? OutputSelection(model->selectedOutput_, {}) : old);
            model->showBackendFailure(failure);
        }
        // The first failure ends the list, and any later steps never run.
        break;
    }
    // Reached after a break as well, so the next step list always gets to run.
    done.resolve();
}

// Library play ---------------------------------------------------------------------------------

void PlayerModel::playFromLibrary(std::optional<MusicBackendKit::PlayRequest> request)
{
    // A missing request is ignored without being logged.
    if (!request)
        return;
    const bool append = request->mode.kind == MusicBackendKit::PlayMode::Kind::append;
    qCInfo(lcPlayback, "play from library: %ld item(s), %s", static_cast<long>(request->items.size()),
           append ? "append" : "replace");

    const std::shared_ptr<MusicBackendKit::MusicBackend> backend = librarySources_->backend();
    // With no active backend, the request is logged and then dropped.
    if (!backend)
        return;
    const QString sourceID = backend->sourceID();
    const BackendCapabilities capabilities = backend->capabilities();

    // The check uses the backend's capabilities and the output selected right now.
    if (const std::optional<QString> refusal = LocalPlaybackGate::refusal(capabilities, selectedOutput_)) {
        postNow(*refusal);
        return;
    }
    // A group with members needs remote outputs, so a backend without them gets a notice instead
    // of playback.
    if (!outputSelection_.members.isEmpty() && !capabilities.contains(BackendCapabilities::remoteOutputs)) {
        postNow(LocalPlaybackGate::switchToThisMac());
        return;
    }

    const bool onThisMac = selectedOutput_ == OutputDevice::thisMacID();
    const bool fromMusicAssistant = sourceID == router_->remote()->sourceID();
    // Feed events apply only when this Mac is the target.
    if (onThisMac)
        applyFeed(fromMusicAssistant ? ThisMacFeedEvent::musicAssistantPlayRequested()
                                     : ThisMacFeedEvent::localPlayRequested());
    const bool ownStream = onThisMac && fromMusicAssistant;
    if (ownStream)
        ownStreamRequested_ = true;

    // The play waits for these stops. nullopt means there is nothing to wait for.
    std::optional<Completion> stops = stopOthers(selectedOutput_);
    // The output and source are captured now, so a later change of selection does not redirect
    // this play.
    runLibraryPlay(QPointer<PlayerModel>(this), std::move(stops), backend, std::move(*request), selectedOutput_,
                   ownStream, sourceID);
}

QCoro::Task<void> PlayerModel::runLibraryPlay(QPointer<PlayerModel> model, std::optional<Completion> stops,
                                              std::shared_ptr<MusicBackendKit::MusicBackend> backend,
                                              MusicBackendKit::PlayRequest request, OutputDevice::ID output,
                                              bool ownStream, QString sourceID)
{
    // The other owners are told to stop before the new playback starts.
    if (stops) {
        try {
            auto waiting = stops->wait();
            co_await std::move(waiting);
        } catch (...) {
        }
    }
    std::exception_ptr failure;
    try {
        auto playing = backend->play(request.items, output, request.mode, {});
        co_await std::move(playing);
    } catch (...) {
        failure = std::current_exception();
    }
    // Success ends here, and so does a failure after the model has gone, which is then not
    // reported.
    if (!failure || !model)
        co_return;
    // Only a failed request for this Mac's own stream resets the feed.
    if (ownStream)
        model->resetFeedAfterFailedRequest();
    // The fallback learns of the failure, with the source captured at request time, before it is
    // shown.
    model->fallback_->report(failure, sourceID);
    model->showBackendFailure(failure);
}

} // namespace Tavlen
