// The event feed, failure reporting with its skip rule, and the following of the default output
// device and of engine configuration changes.
#include "AudioCore/AudioGraph.h"
#include "AudioCore/AudioOutputLog.h"
#include "AudioCore/Engine/AudioEngine.h"
#include "AudioCore/Output/OutputDeviceProvider.h"
#include "AudioCore/Player/Player.h"
#include "AudioCore/Player/ProgressiveSession.h"
#include "AudioCore/SourceScopedError.h"
#include "Support/CancelledError.h"
#include "Support/UserFacingError.h"

#include <QPointer>

namespace AudioCore {

namespace {

QString descriptionOf(const std::exception& error)
{
    if (const auto* userFacing = dynamic_cast<const Support::UserFacingError*>(&error))
        return userFacing->description();
    return QString::fromUtf8(error.what());
}

bool affectsWholeSource(const std::exception& error)
{
    const auto* scoped = dynamic_cast<const SourceScopedError*>(&error);
    return scoped && scoped->affectsWholeSource();
}

} // namespace

// MARK: - Event feed

PlayerEventToken Player::addEventObserver(EventHandler handler)
{
    const PlayerEventToken token = PlayerEventToken::make();
    eventObservers_.append({token, std::move(handler)});
    return token;
}

void Player::removeEventObserver(const PlayerEventToken& token)
{
    eventObservers_.removeIf([&](const auto& observer) { return observer.first == token; });
}

void Player::emitEvent(const PlayerEvent& event)
{
    // A snapshot: observers added or removed by a callback leave this delivery as it was.
    const auto observers = eventObservers_;
    for (const auto& observer : observers)
        observer.second(event);
}

void Player::emitTrackChangeIfNeeded()
{
    const std::optional<Track> current = queue_.current();
    const std::optional<QUuid> id = current ? std::optional<QUuid>(current->id) : std::nullopt;
    if (id == lastEmittedTrackID_)
        return;
    lastEmittedTrackID_ = id;
    emitEvent(PlayerEvent::trackChanged(current));
}

// MARK: - Failures

void Player::fail(const std::exception& error)
{
    ++consecutiveFailures_;
    const PlaybackFailure failure{queue_.current(), descriptionOf(error), consecutiveFailures_, false};
    stop();
    setErrorMessage(failure.message);
    emitEvent(PlayerEvent::failed(failure));
}

void Player::trackFailed(const std::exception& error)
{
    const int failures = consecutiveFailures_ + 1;
    if (affectsWholeSource(error)) {
        fail(error);
        return;
    }
    const std::optional<Track> current = queue_.current();
    const bool skips = queue_.repeatMode() != RepeatMode::one && failures < queue_.tracks().size()
        && current && queue_.indexAfterCurrentEnds();
    if (!skips) {
        fail(error);
        return;
    }
    consecutiveFailures_ = failures;
    const QString message = descriptionOf(error);
    setErrorMessage(message);
    emitEvent(PlayerEvent::failed(PlaybackFailure{current, message, failures, true}));
    mutateQueue([](PlayQueue& queue) { return queue.advanceAfterTrackEnd(); });
    startCurrentTrack(autoplayAfterLoad_);
}

// MARK: - Output following

void Player::startOutputFollowing()
{
    // Only our own engine's changes reach the player: other engines have no connection here.
    configTask_ = QObject::connect(graph_->engine.get(), &AudioEngine::configurationChanged, this,
                                   [this] { requestOutputReconfigure(); });
    followDefaultOutput(outputDevices_->defaultOutputDeviceChanges(), renew(outputTask_));
}

QCoro::Task<void> Player::followDefaultOutput(Support::Channel<quint32> devices, Support::CancellationToken token)
{
    QPointer<Player> self(this);
    while (true) {
        std::optional<quint32> device;
        try {
            device = co_await devices.next(token);
        } catch (const Support::CancelledError&) {
            co_return;
        }
        if (!device || !self)
            co_return;
        outputDeviceChanged(*device);
    }
}

void Player::outputDeviceChanged(quint32 device)
{
    if (!graph_)
        return;
    const std::optional<OutputDeviceDescription> description = outputDevices_->describe(device);
    const QString unknown = QStringLiteral("?");
    qCInfo(lcAudioOutput, "default output changed: device %u %s transport %s nominal %f", device,
           qUtf8Printable(description ? description->name : unknown),
           qUtf8Printable(description ? description->transport : unknown),
           description ? description->nominalSampleRate : 0.0);
    graph_->outputDevice = device;
    requestOutputReconfigure();
}

void Player::requestOutputReconfigure()
{
    if (outputReconfigurePending_)
        return;
    outputReconfigurePending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            outputReconfigurePending_ = false;
            reconfigureOutput();
        },
        Qt::QueuedConnection);
}

void Player::reconfigureOutput()
{
    if (!graph_)
        return;
    if (state_ == PlaybackState::playing)
        updateCurrentTime();
    if (graph_->engine->isRunning())
        graph_->engine->stop();
    if (stream_) {
        try {
            graph_->start();
        } catch (const std::exception& error) {
            fail(error);
            return;
        }
        restartStreamAfterOutputChange(*graph_);
        return;
    }
    // The engine stays stopped until something plays; a load starts it itself.
    if (state_ == PlaybackState::stopped || (state_ == PlaybackState::loading && !progressive_))
        return;

    const double position = currentTime_;
    discardSchedule();
    stopNode();
    try {
        graph_->start();
    } catch (const std::exception& error) {
        fail(error);
        return;
    }
    if (progressive_) {
        setBuffering(false);
        startFeeder(progressive_, progressiveFrame(*progressive_, position), state_ == PlaybackState::loading);
    } else {
        restartFileAt(position);
    }
    if (state_ == PlaybackState::playing)
        emitEvent(PlayerEvent::seeked(position));
}

} // namespace AudioCore
