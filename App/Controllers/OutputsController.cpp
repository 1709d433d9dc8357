// Output selection and library play: the state and its change rules, how a change of output
// moves or keeps the running playback, the output picker's grouping steps, reconciling the
// selection with a fresh list, and library play on the selected output.
//
// Chains: transfers and step lists are each a chain of SharedCompletions. A new link captures
// the previous link's completion and awaits it first, so transfers (and step lists) run strictly
// in the order they were asked for; nothing cancels a link, and a link whose controller has gone
// ends at its next check. A move step waits for the transfer it started before the next step.
#include "OutputsController.h"

#include "AudioCore/Player/Player.h"
#include "LibraryBrowser/LibraryFallbackController.h"
#include "LibraryBrowser/LibrarySourceController.h"
#include "LibraryBrowser/LocalPlaybackGate.h"
#include "LibraryBrowser/OutputMove.h"
#include "LibraryBrowser/OutputPickerModel.h"
#include "LibraryBrowser/PlaybackRouter.h"
#include "LibraryBrowser/ThisMacFeedState.h"
#include "MusicAssistantKit/Backend/MusicAssistantBackend.h"
#include "MusicAssistantKit/Discovery/MusicAssistantSelectionController.h"
#include "PlayerModel/PlaybackLog.h"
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

// Members are initialised in declaration order, and wallClock_ is declared before nowPlaying_, so
// the idle now playing is dated by the injected clock. Moving nowPlaying_ above wallClock_ would
// call an empty std::function.
OutputsController::OutputsController(Dependencies dependencies, QObject* parent)
    : QObject(parent),
      player_(dependencies.player),
      sendspin_(dependencies.sendspin),
      nowPlayingBridge_(std::move(dependencies.nowPlayingBridge)),
      feedState_(std::move(dependencies.feedState)),
      router_(std::move(dependencies.router)),
      librarySources_(std::move(dependencies.librarySources)),
      fallback_(std::move(dependencies.fallback)),
      musicAssistant_(std::move(dependencies.musicAssistant)),
      outputPicker_(std::move(dependencies.outputPicker)),
      serverSelection_(&dependencies.serverSelection),
      playlist_(dependencies.playlist),
      defaults_(dependencies.defaults),
      sleeper_(dependencies.sleeper),
      wallClock_(std::move(dependencies.wallClock)),
      selectedOutput_(OutputDevice::thisMacID()),
      outputSelection_(OutputSelection::thisMac()),
      nowPlaying_(NowPlaying::idle(OutputDevice::thisMacID(), wallClock_()))
{
    // This Mac's Sendspin stream: one started unasked is adopted, one that ends or is preempted
    // gives This Mac back its own queue; a preempted one is also stopped on the server (an error
    // there changes nothing).
    if (sendspin_) {
        connect(sendspin_, &SendspinPlayback::SendspinPlayer::streamStarted, this, &OutputsController::streamStarted);
        connect(sendspin_, &SendspinPlayback::SendspinPlayer::streamStopped, this,
                &OutputsController::takeThisMacBackToItsQueue);
        // The lambda has this as its context, so it is disconnected when the controller is
        // destroyed. router_->remote() is read at preemption time, so the stop goes to the backend
        // in use then. The feed is handed back first, then the server stop starts as a task nobody
        // awaits.
        connect(sendspin_, &SendspinPlayback::SendspinPlayer::streamPreempted, this, [this] {
            takeThisMacBackToItsQueue();
            stopThisMacOnServer(router_->remote());
        });
    }
    // The server in use changed: the outputs, the library and the picker follow it.
    connect(serverSelection_, &MusicAssistantKit::MusicAssistantSelectionController::changed, this,
            &OutputsController::musicAssistantServerChanged);
}

// Only the timer, the cancellation sources and the artwork ticket are ended here. Links of the
// transfer and step chains keep running until they find their QPointer null.
OutputsController::~OutputsController()
{
    maDropTimer_.cancel();
    nowPlayingTask_.cancel();
    queueTask_.cancel();
    externalArtworkTask_.invalidate();
    activityTask_.cancel();
    maDropTask_.cancel();
}

// State ---------------------------------------------------------------------------------------

void OutputsController::setSelectedOutput(OutputDevice::ID output)
{
    // The change rules, whatever the caller: the grouping follows a new leader, the old output
    // is remembered for stopOthers, and now playing is followed on the new one.
    if (output == selectedOutput_)
        return;
    // This runs before selectedOutput_ changes, so outputSelectionChanged listeners still read the
    // old output. Example: a grouping led by A with member C, then select B, gives B alone. When
    // refreshOutputs has already made B the leader, its members are kept.
    if (outputSelection_.leader != output)
        setOutputSelection(OutputSelection(output, {}));
    // previousTarget_ holds only the last output left; each change overwrites it.
    OutputDevice::ID old = std::exchange(selectedOutput_, std::move(output));
    previousTarget_ = std::move(old);
    Q_EMIT selectedOutputChanged();
    // The following restarts after the signal, on the backend that serves the new output.
    observeNowPlaying();
}

void OutputsController::setOutputSelection(OutputSelection selection)
{
    // An equal selection emits nothing. Only the grouping changes here, and selectedOutput_ stays
    // even when the leader differs, so callers that change the leader also call setSelectedOutput.
    if (outputSelection_ == selection)
        return;
    outputSelection_ = std::move(selection);
    Q_EMIT outputSelectionChanged();
}

void OutputsController::setNowPlaying(NowPlaying nowPlaying)
{
    // An equal value emits nothing, so repeated identical updates from the following cause no
    // signal.
    if (nowPlaying_ == nowPlaying)
        return;
    nowPlaying_ = std::move(nowPlaying);
    Q_EMIT nowPlayingChanged();
}

bool OutputsController::playsOwnQueue() const
{
    // This Mac fed by Music Assistant does not count.
    return selectedOutput_ == OutputDevice::thisMacID() && feedState_->feed() == ThisMacFeed::local;
}

// Selecting an output ------------------------------------------------------------------------

void OutputsController::selectOutput(const OutputDevice::ID& id)
{
    if (id == selectedOutput_)
        return;
    const OutputDevice::ID from = selectedOutput_;
    // nowPlaying_ may describe an output other than from, and then the source counts as stopped.
    // Example: from = A, nowPlaying_.output = B and playing, so OutputMove sees A as stopped.
    const NowPlaying::State sourceState = nowPlaying_.output == from ? nowPlaying_.state : NowPlaying::State::stopped;
    const OutputMove move = OutputMove::decide(from, id, sourceState, feedState_->feed());

    // Only a transfer onto This Mac touches the feed and the own-stream flag. Transfers elsewhere
    // leave both alone.
    if (move.kind == OutputMove::Kind::transfer && id == OutputDevice::thisMacID()) {
        // Before the transfer goes out, so that the stream it starts counts as asked for.
        ownStreamRequested_ = true;
        // The feed switches before setSelectedOutput below, so the following that
        // setSelectedOutput restarts already serves the Music Assistant feed.
        if (feedState_->feed() != ThisMacFeed::musicAssistant) {
            feedState_->setFeed(ThisMacFeed::musicAssistant);
            observeNowPlaying();
        }
    }
    // All three kinds change the selection here, keepLocal included, before any notice or
    // transfer.
    setSelectedOutput(id);

    switch (move.kind) {
    case OutputMove::Kind::select:
        return;
    case OutputMove::Kind::keepLocal:
        postNow(OutputMove::localStaysText());
        return;
    case OutputMove::Kind::transfer: {
        // The new link replaces outputMoveTask_ at once, so the next transfer or move step awaits
        // this one. The backend is router_->remote() at this moment, so a later server change does
        // not redirect it. The task is started and not awaited.
        const Completion done;
        std::optional<Completion> previous = std::exchange(outputMoveTask_, done);
        runTransfer(QPointer<OutputsController>(this), std::move(previous), router_->remote(), from, id, move.autoPlay, done);
        return;
    }
    }
}

QCoro::Task<void> OutputsController::runTransfer(QPointer<OutputsController> self, std::optional<Completion> previous,
                                           std::shared_ptr<MusicBackendKit::MusicBackend> backend, OutputDevice::ID from,
                                           OutputDevice::ID to, bool autoPlay, Completion done)
{
    // A failure of the previous link is swallowed because that link only sets the order, so an
    // earlier failed transfer does not block later ones.
    if (previous) {
        try {
            auto waiting = previous->wait();
            co_await std::move(waiting);
        } catch (...) {
        }
    }
    // done is resolved even when the controller has gone, or later links and step lists waiting on
    // it would never run.
    if (!self) {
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
    // A failure is reported only while the controller lives. Only a transfer onto This Mac resets
    // the feed and clears the flag selectOutput set for it. The selection stays on the target.
    if (failure && self) {
        if (to == OutputDevice::thisMacID())
            self->resetFeedAfterFailedRequest();
        Q_EMIT self->failed(failure);
    }
    done.resolve();
}

// The feed ---------------------------------------------------------------------------------

void OutputsController::applyFeed(const ThisMacFeedEvent& event)
{
    // after() maps the event to the next feed; an unchanged feed leaves the following running.
    const ThisMacFeed next = LibraryBrowser::after(event);
    if (next == feedState_->feed())
        return;
    feedState_->setFeed(next);
    observeNowPlaying();
}

bool OutputsController::sendspinStreaming() const
{
    // False when there is no Sendspin player.
    return sendspin_ && sendspin_->isStreaming();
}

void OutputsController::resetFeedAfterFailedRequest()
{
    // The request is over: a stream the server starts later by itself is not the one asked for.
    ownStreamRequested_ = false;
    // Whether the Sendspin player still streams decides the feed after the failure.
    applyFeed(ThisMacFeedEvent::musicAssistantPlayFailed(sendspinStreaming()));
}

// Refreshing the outputs -----------------------------------------------------------------------

QCoro::Task<void> OutputsController::refreshOutputs()
{
    // The picker is held by its own shared_ptr so it lives through the await even if the
    // controller is destroyed. self is checked after the await.
    const QPointer<OutputsController> self(this);
    const std::shared_ptr<LibraryBrowser::OutputPickerModel> picker = outputPicker_;
    auto refreshing = picker->refresh();
    co_await std::move(refreshing);
    // While the picker shows a hint after refreshing, the selection is not reconciled.
    if (!self || picker->hint())
        co_return;
    const QList<OutputDevice> devices = picker->devices();
    const OutputSelection reconciled = self->outputSelection_.reconciled(devices);
    if (reconciled == self->outputSelection_)
        co_return;
    // The grouping is set first so that setSelectedOutput finds the leader already in place and
    // keeps its members.
    self->setOutputSelection(reconciled);
    if (reconciled.leader == self->selectedOutput_)
        co_return;
    self->setSelectedOutput(reconciled.leader);
    // When the leader is not in the list, the notice uses This Mac's name.
    QString name = OutputDevice::thisMac().name;
    for (const OutputDevice& device : devices) {
        if (device.id == reconciled.leader) {
            name = device.name;
            break;
        }
    }
    // The prefix is 19 UTF-16 units, which leaves 12 for the name in a 31-unit notice. Example:
    // "Living Room Speakers" becomes "Living Room ", trailing space included.
    const QString prefix = QStringLiteral("Output switched to ");
    self->postNow(prefix + truncated(name, 31 - prefix.size()));
}

QString OutputsController::truncated(const QString& text, qsizetype limit)
{
    // An empty text or a limit of 0 or less gives an empty string.
    if (limit <= 0 || text.isEmpty())
        return {};
    QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    // toNextBoundary returns -1 past the end, which ends the loop, and end keeps the last cluster
    // boundary within the limit. Example: Cafe written with e plus a combining acute is 5 units
    // with boundaries 1, 2, 3 and 5. A limit of 4 stops at 3 and gives "Caf", never splitting the
    // accent from its letter.
    for (qsizetype next = clusters.toNextBoundary(); next > 0; next = clusters.toNextBoundary()) {
        if (next > limit)
            break;
        end = next;
    }
    return text.left(end);
}

// The picker's steps -----------------------------------------------------------------------------

void OutputsController::applyOutputSelection(OutputSelection selection, QList<OutputSelection::Step> steps)
{
    // An empty list changes nothing, not even the shown grouping.
    if (steps.isEmpty())
        return;
    // The grouping before the change is kept for the rollback in runOutputSteps. The new one is
    // shown at once, before any step runs, and selectedOutput_ changes only when a move step runs.
    OutputSelection old = outputSelection_;
    setOutputSelection(std::move(selection));
    const Completion done;
    // This uses the same chaining as transfers, on the separate outputSelectionTask_ chain.
    std::optional<Completion> previous = std::exchange(outputSelectionTask_, done);
    runOutputSteps(QPointer<OutputsController>(this), std::move(previous), std::move(steps), router_->remote(),
                   std::move(old), done);
}

QCoro::Task<void> OutputsController::runOutputSteps(QPointer<OutputsController> self, std::optional<Completion> previous,
                                              QList<OutputSelection::Step> steps,
                                              std::shared_ptr<MusicBackendKit::MusicBackend> backend,
                                              OutputSelection old, Completion done)
{
    // A failed previous list does not stop this one.
    if (previous) {
        try {
            auto waiting = previous->wait();
            co_await std::move(waiting);
        } catch (...) {
        }
    }
    bool moved = false;
    for (const OutputSelection::Step& step : std::as_const(steps)) {
        // Only a move step needs the controller. Grouping steps go to the captured backend even
        // after the controller has gone.
        if (step.kind == OutputSelection::Step::Kind::move) {
            if (!self)
                break;
            self->selectOutput(step.to);
            moved = true;
            // When selectOutput decided on a transfer, outputMoveTask_ is now its link. Waiting on
            // it keeps the next step back until the backend has answered. A transfer failure is
            // reported by runTransfer and does not end the list.
            const std::optional<Completion> transfer = self->outputMoveTask_;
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
            auto grouping = backend->setGroupMembers(step.leader, step.add, step.remove, {});
            co_await std::move(grouping);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!failure)
            continue;
        if (self) {
            // The first grouping failure ends the list. After a move the old grouping no longer
            // fits the selected output, so the rollback is that output alone. Example: move to B,
            // then adding D to B fails, so the grouping becomes B alone.
            self->setOutputSelection(moved ? OutputSelection(self->selectedOutput_, {}) : old);
            Q_EMIT self->failed(failure);
        }
        break;
    }
    // done is resolved on every path, including when the controller has gone.
    done.resolve();
}

// Library play ---------------------------------------------------------------------------------

void OutputsController::playFromLibrary(std::optional<MusicBackendKit::PlayRequest> request)
{
    if (!request)
        return;
    const bool append = request->mode.kind == MusicBackendKit::PlayMode::Kind::append;
    // The cast matches %ld whatever qsizetype is on the platform.
    qCInfo(lcPlayback, "play from library: %ld item(s), %s", static_cast<long>(request->items.size()),
           append ? "append" : "replace");

    const std::shared_ptr<MusicBackendKit::MusicBackend> backend = librarySources_->backend();
    // With no library backend, nothing is played and nothing is posted.
    if (!backend)
        return;
    const QString sourceID = backend->sourceID();
    const BackendCapabilities capabilities = backend->capabilities();

    // The gate may refuse this backend on the selected output. Its text is posted and nothing
    // plays.
    if (const std::optional<QString> refusal = LocalPlaybackGate::refusal(capabilities, selectedOutput_)) {
        postNow(*refusal);
        return;
    }
    // A grouping with members needs a backend with remote outputs; otherwise the user is asked to
    // switch to This Mac.
    if (!outputSelection_.members.isEmpty() && !capabilities.contains(BackendCapabilities::remoteOutputs)) {
        postNow(LocalPlaybackGate::switchToThisMac());
        return;
    }

    const bool onThisMac = selectedOutput_ == OutputDevice::thisMacID();
    const bool fromMusicAssistant = sourceID == router_->remote()->sourceID();
    // Only a play on This Mac moves the feed. Music Assistant's source sets the Music Assistant
    // feed, and any other source sets the local one.
    if (onThisMac)
        applyFeed(fromMusicAssistant ? ThisMacFeedEvent::musicAssistantPlayRequested()
                                     : ThisMacFeedEvent::localPlayRequested());
    // The flag is set before the play is sent, so the Sendspin stream the play starts counts as
    // asked for.
    const bool ownStream = onThisMac && fromMusicAssistant;
    if (ownStream)
        ownStreamRequested_ = true;

    // The output is captured now, so a later selection change does not move this play.
    std::optional<Completion> stops = stopOthers(selectedOutput_);
    runLibraryPlay(QPointer<OutputsController>(this), std::move(stops), backend, std::move(*request), selectedOutput_,
                   ownStream, sourceID);
}

QCoro::Task<void> OutputsController::runLibraryPlay(QPointer<OutputsController> self, std::optional<Completion> stops,
                                              std::shared_ptr<MusicBackendKit::MusicBackend> backend,
                                              MusicBackendKit::PlayRequest request, OutputDevice::ID output,
                                              bool ownStream, QString sourceID)
{
    // The other owners are told to stop before the new playback starts.
    if (stops) {
        // A failed stop is swallowed, so the play is still sent.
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
    // A failure after the controller has gone is dropped.
    if (!failure || !self)
        co_return;
    // The feed is reset before the fallback and the model hear of the failure.
    if (ownStream)
        self->resetFeedAfterFailedRequest();
    // sourceID is the one captured at request time, which names the backend that failed.
    self->fallback_->report(failure, sourceID);
    Q_EMIT self->failed(failure);
}

} // namespace Tavlen
