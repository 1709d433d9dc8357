// One-owner playback: when playback starts on one output the others are told to stop; a Music
// Assistant player that starts by itself, or a Sendspin stream the server starts on This Mac
// unasked, becomes the selected output; a stream that ends or is preempted gives This Mac back
// its own queue; at quit the server players this app drives are stopped within 1.5 s. The
// decisions are PlaybackOwnership's and QuitStop's; this file carries them out.
//
// The activity watch holds the controller weakly and lives until the controller ends it (a new
// watch, or the controller going): the backend never ends its stream while it lives. The stop
// and quit tasks hold the backends only; their SharedCompletions are what callers wait on.
#include "OutputsController.h"

#include "AudioCore/Player/Player.h"
#include "LibraryBrowser/PlaybackRouter.h"
#include "LibraryBrowser/QuitStop.h"
#include "LibraryBrowser/ThisMacFeedState.h"
#include "MusicAssistantKit/Backend/MusicAssistantBackend.h"
#include "PlayerModel/PlaybackLog.h"
#include "SendspinPlayback/SendspinPlayer.h"
#include "Support/ErrorSentence.h"
#include "Support/Logging.h"

namespace Tavlen {

TAVLEN_LOGGING_CATEGORY(lcPlaybackOwnership, "PlaybackOwnership")

using LibraryBrowser::PlaybackOwnership;
using LibraryBrowser::QuitStop;
using LibraryBrowser::ThisMacFeed;
using MusicBackendKit::NowPlaying;
using MusicBackendKit::OutputActivity;
using MusicBackendKit::OutputDevice;
using MusicBackendKit::TransportCommand;

namespace {

NowPlaying::State ownershipStateOf(AudioCore::PlaybackState state)
{
    switch (state) {
    case AudioCore::PlaybackState::stopped: return NowPlaying::State::stopped;
    case AudioCore::PlaybackState::loading: return NowPlaying::State::loading;
    case AudioCore::PlaybackState::playing: return NowPlaying::State::playing;
    case AudioCore::PlaybackState::paused: return NowPlaying::State::paused;
    }
    return NowPlaying::State::stopped;
}

} // namespace

// Following the server's activity ------------------------------------------------------------

void OutputsController::watchPlaybackActivity()
{
    activityTask_.cancel();
    activityTask_ = Support::CancellationSource();
    if (!musicAssistant_)
        return;
    followActivity(QPointer<OutputsController>(this), musicAssistant_->playbackActivity(), activityTask_.token());
}

QCoro::Task<void> OutputsController::followActivity(QPointer<OutputsController> self,
                                              Support::Channel<QList<OutputActivity>> stream,
                                              Support::CancellationToken token)
{
    for (;;) {
        std::optional<QList<OutputActivity>> list;
        try {
            auto taking = stream.next(token);
            list = co_await std::move(taking);
        } catch (...) {
            co_return;
        }
        if (!list || token.isCancelled() || !self)
            co_return;
        self->handleActivity(std::move(*list));
    }
}

void OutputsController::handleActivity(QList<OutputActivity> list)
{
    QList<OutputActivity> previous = std::exchange(activity_, std::move(list));
    if (activity_.isEmpty()) {
        activityAfterConnect_ = true;
        return;
    }
    const PlaybackOwnership::Trigger trigger = !activityAfterConnect_ && !previous.isEmpty()
        ? PlaybackOwnership::Trigger::activityChanged(std::move(previous))
        : PlaybackOwnership::Trigger::connected();
    activityAfterConnect_ = false;
    const NowPlaying::State selectedState = playsOwnQueue() ? ownershipStateOf(player_.state()) : nowPlaying_.state;
    if (const std::optional<OutputDevice::ID> id =
            PlaybackOwnership::adoption(selectedOutput_, selectedState, activity_, trigger))
        adopt(*id);
}

// Adopting ---------------------------------------------------------------------------------------

void OutputsController::adopt(const OutputDevice::ID& id)
{
    if (id == selectedOutput_)
        return;
    QString name = id.rawValue;
    if (id == OutputDevice::thisMacID()) {
        name = OutputDevice::thisMac().name;
    } else {
        for (const OutputActivity& entry : std::as_const(activity_)) {
            if (entry.output == id) {
                name = entry.name;
                break;
            }
        }
    }
    qCInfo(lcPlaybackOwnership) << "adopting the playing Music Assistant output";
    setSelectedOutput(id);
    const QString prefix = QStringLiteral("Output: ");
    postNow(prefix + truncated(name, 31 - prefix.size()));
    const bool thisMacPlays = player_.state() == AudioCore::PlaybackState::playing || sendspinStreaming();
    if (id != OutputDevice::thisMacID() && thisMacPlays)
        stopOthers(id);
}

// Stopping the other owners ----------------------------------------------------------------------

std::optional<Support::SharedCompletion<void>> OutputsController::stopOthers(const OutputDevice::ID& target)
{
    const bool grouped = outputSelection_.members.contains(OutputDevice::thisMacID());
    const bool sounding =
        !grouped && (player_.state() == AudioCore::PlaybackState::playing || sendspinStreaming());
    QList<PlaybackOwnership::Stop> stops =
        PlaybackOwnership::stops(target, previousTarget_, feedState_->feed(), sounding, activity_);
    if (stops.isEmpty())
        return std::nullopt;
    const Completion done;
    runStops(std::move(stops), router_->remote(), router_->local(), done);
    return done;
}

QCoro::Task<void> OutputsController::runStops(QList<PlaybackOwnership::Stop> stops,
                                        std::shared_ptr<MusicBackendKit::MusicBackend> remote,
                                        std::shared_ptr<MusicBackendKit::MusicBackend> local, Completion done)
{
    // Strictly one after another; a failed stop is ignored and the next one goes out.
    for (const PlaybackOwnership::Stop& stop : std::as_const(stops)) {
        const bool onThisMac = stop.kind == PlaybackOwnership::Stop::Kind::thisMacLocal;
        const std::shared_ptr<MusicBackendKit::MusicBackend> backend = onThisMac ? local : remote;
        const OutputDevice::ID output = onThisMac ? OutputDevice::thisMacID() : stop.output;
        try {
            auto stopping = backend->transport(TransportCommand::stop(), output, {});
            co_await std::move(stopping);
        } catch (...) {
        }
    }
    done.resolve();
}

// A Sendspin stream starts on This Mac ---------------------------------------------------------

void OutputsController::streamStarted()
{
    if (feedState_->feed() != ThisMacFeed::musicAssistant) {
        feedState_->setFeed(ThisMacFeed::musicAssistant);
        observeNowPlaying();
    }
    if (std::exchange(ownStreamRequested_, false))
        return;
    if (selectedOutput_ == OutputDevice::thisMacID() || outputSelection_.members.contains(OutputDevice::thisMacID()))
        return;
    adopt(OutputDevice::thisMacID());
    stopOthers(OutputDevice::thisMacID());
}

void OutputsController::takeThisMacBackToItsQueue()
{
    if (feedState_->feed() != ThisMacFeed::musicAssistant)
        return;
    feedState_->setFeed(ThisMacFeed::local);
    observeNowPlaying();
}

QCoro::Task<void> OutputsController::stopThisMacOnServer(std::shared_ptr<MusicBackendKit::MusicBackend> remote)
{
    if (!remote)
        co_return;
    try {
        auto stopping = remote->transport(TransportCommand::stop(), OutputDevice::thisMacID(), {});
        co_await std::move(stopping);
    } catch (...) {
        qCDebug(lcPlayback).noquote() << QStringLiteral("stop of this-mac after a preempted stream: %1")
                                             .arg(Support::errorSentenceOrUnknown(std::current_exception()));
    }
}

// Quit -----------------------------------------------------------------------------------------

std::optional<Support::SharedCompletion<void>> OutputsController::stopPlaybackForQuit()
{
    // Whether anything plays is not consulted: a server player this app drives may be playing
    // without the controller having heard of it yet.
    QList<OutputDevice::ID> targets = QuitStop::targets(QuitStop::isEnabled(defaults_), musicAssistantIsConnected_,
                                                        selectedOutput_, outputSelection_.members, feedState_->feed());
    if (targets.isEmpty())
        return std::nullopt;
    const Completion done;
    runQuitStop(std::move(targets), router_->remote(), sleeper_, done);
    return done;
}

QCoro::Task<void> OutputsController::runQuitStop(QList<OutputDevice::ID> targets,
                                           std::shared_ptr<MusicBackendKit::MusicBackend> backend,
                                           Support::Sleeper& sleeper, Completion done)
{
    QuitStop::Outcome outcome = QuitStop::Outcome::sent;
    try {
        auto running = QuitStop::run(std::move(targets), std::move(backend), QuitStop::timeout, sleeper);
        outcome = co_await std::move(running);
    } catch (...) {
    }
    if (outcome == QuitStop::Outcome::timedOut)
        qCInfo(lcPlaybackOwnership) << "quit stop timed out";
    done.resolve();
}

} // namespace Tavlen
