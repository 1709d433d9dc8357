/*
 * Bridges a Sendspin session to the audio player. start() makes a session and launches
 * consumeEvents, which first says goodbye on the previous session, then starts the new one and
 * applies its events until its generation ticket goes stale. Connection events set the status;
 * stream events begin, change, feed, clear and end the engine stream; and volume and mute commands
 * set the player's volume. Local volume changes flow back the other way: a single-shot observation
 * of volumeChanged triggers a debounced report and is re-armed each time, and report() skips any
 * state equal to the last one sent.
 */
#include "SendspinPlayback/SendspinPlayer.h"

#include "AudioCore/AudioCoreError.h"
#include "AudioCore/Player/Player.h"
#include "AudioCore/Player/PlayerEvent.h"
#include "AudioCore/Stream/StreamChunk.h"
#include "AudioCore/Stream/StreamFormat.h"
#include "Support/CancelledError.h"
#include "Support/Logging.h"
#include "Support/SystemClock.h"

#include <QMetaObject>

#include <algorithm>
#include <climits>
#include <cmath>

namespace SendspinPlayback {

TAVLEN_LOGGING_CATEGORY(lcSendspinPlayback, "SendspinPlayback")

using namespace Qt::StringLiterals;
using SendspinKit::SendspinEvent;

namespace {

// The engine error as its case and payload, for the log (not its sentence).
QString sendspinEngineErrorText(const AudioCore::AudioCoreError& error)
{
    // Engine payloads are quoted so they stand apart in the log line.
    switch (error.kind) {
    case AudioCore::AudioCoreError::Kind::engineStart:
        return u"engineStart(\""_s + error.underlyingDescription + u"\")"_s;
    case AudioCore::AudioCoreError::Kind::unsupportedStreamFormat:
        return u"unsupportedStreamFormat"_s;
    case AudioCore::AudioCoreError::Kind::outputDevice:
        return u"outputDevice(\""_s + error.underlyingDescription + u"\")"_s;
    case AudioCore::AudioCoreError::Kind::unresolvableSource:
        return u"unresolvableSource"_s;
    }
    // Reached only for a kind outside the listed cases.
    return {};
}

// Example: 0.375 gives 37.5, which lround rounds away from zero to 38.
int sendspinPercent(float volume)
{
    return int(std::lround(double(volume) * 100.0));
}

} // namespace

// A null sleeper means the shared system clock.
SendspinPlayer::SendspinPlayer(AudioCore::Player& player, std::chrono::milliseconds debounce,
                               MakeSession makeSession, Support::Sleeper* sleeper, QObject* parent)
    : QObject(parent), player_(player), debounce_(debounce), makeSession_(std::move(makeSession)),
      sleeper_(sleeper ? *sleeper : Support::SystemClock::shared())
{
    // Never removed: it checks that the bridge still exists.
    observer_ = player_.addEventObserver(
        [self = QPointer<SendspinPlayer>(this)](const AudioCore::PlayerEvent& event) {
            if (self)
                self->playerEvent(event);
        });
}

SendspinPlayer::~SendspinPlayer()
{
    // The generation guard cancels the event task; the session goes with the last task that
    // holds it.
    debounceTimer_.cancel();
}

void SendspinPlayer::tearDown()
{
    debounceTimer_.cancel();
    session_.reset();
    // Clearing the last report means the next session's first report is never skipped as a
    // duplicate.
    lastReported_.reset();
}

void SendspinPlayer::start(const SendspinKit::SendspinConnectionConfiguration& configuration)
{
    // The previous session is taken out before teardown, so the new event task can stop it rather
    // than just dropping it.
    SessionPointer previous = std::move(session_);
    tearDown();
    // The ticket is taken after teardown; the old task fails its isCurrent check from then on.
    const Support::LatestOnly::Ticket ticket = generation_.begin(); // cancels the old event task
    setStatus(Status::connecting());
    session_ = makeSession_(configuration);
    // The observation is single-shot, so it is armed only when no arming is pending; a second
    // arming would report twice.
    if (!observingVolume_)
        armVolumeObservation();
    // The task is not awaited; it holds its own session handles.
    consumeEvents(QPointer<SendspinPlayer>(this), std::move(previous), session_, ticket);
}

// Unlike start, this awaits the goodbye with the caller's reason. The local state is set to off
// before waiting.
QCoro::Task<void> SendspinPlayer::stop(SendspinKit::SendspinGoodbyeReason reason)
{
    SessionPointer previous = std::move(session_);
    tearDown();
    // The generation is invalidated without issuing a new ticket, so the running event task exits
    // at its next check.
    generation_.invalidate();
    endStream();
    setStatus(Status::off());
    Q_EMIT streamStopped();
    if (previous) {
        auto stopping = previous->stop(reason);
        co_await std::move(stopping);
    }
}

QCoro::Task<void> SendspinPlayer::consumeEvents(QPointer<SendspinPlayer> self, SessionPointer previous,
                                                SessionPointer session, Support::LatestOnly::Ticket ticket)
{
    if (previous) {
        // The old connection says goodbye before the new one opens.
        auto stopping = previous->stop(SendspinKit::SendspinGoodbyeReason::shutdown);
        co_await std::move(stopping);
        // The old session is released right after its goodbye, before the new one starts.
        previous.reset();
    }
    // A start or stop that happened during the goodbye ends this task, so a superseded session
    // never starts.
    if (ticket.token.isCancelled() || !self || !self->generation_.isCurrent(ticket))
        co_return;
    Support::Channel<SendspinEvent> events = session->events();
    auto starting = session->start();
    co_await std::move(starting);
    for (;;) {
        if (!self || !self->generation_.isCurrent(ticket))
            co_return;
        std::optional<SendspinEvent> event;
        try {
            auto taking = events.next(ticket.token);
            // An empty result ends the task.
            event = co_await std::move(taking);
        } catch (const Support::CancelledError&) {
            co_return;
        }
        if (!event || !self || !self->generation_.isCurrent(ticket))
            co_return;
        self->handle(*event);
    }
}

void SendspinPlayer::handle(const SendspinEvent& event)
{
    if (const auto* connected = event.as<SendspinEvent::Connected>()) {
        setStatus(Status::connected(connected->hello.name));
        // The report is forced, so the server learns the volume even when it equals the last one
        // sent.
        report(true);
    } else if (const auto* started = event.as<SendspinEvent::StreamStarted>()) {
        startStream(started->format);
    } else if (const auto* audio = event.as<SendspinEvent::Audio>()) {
        // Audio is dropped unless a stream began successfully.
        if (isStreaming_)
            player_.appendStream(AudioCore::StreamChunk{audio->localMicros, audio->chunk.payload});
    } else if (const auto* volume = event.as<SendspinEvent::SetVolume>()) {
        // A server volume ends any local mute. The value is clamped: 150 becomes 1.0 and -5
        // becomes 0.
        muted_ = false;
        player_.setVolume(float(std::clamp<qint64>(volume->volume, 0, 100)) / 100.0f);
        report(false);
    } else if (const auto* mute = event.as<SendspinEvent::SetMute>()) {
        // Mute saves the current volume and sets 0; unmute restores it. A repeated command with
        // the same state changes nothing, and its report is skipped as a duplicate.
        if (mute->mute && !muted_) {
            preMuteVolume_ = player_.volume();
            muted_ = true;
            player_.setVolume(0);
        } else if (!mute->mute && muted_) {
            muted_ = false;
            player_.setVolume(preMuteVolume_);
        }
        report(false);
    } else if (const auto* disconnected = event.as<SendspinEvent::Disconnected>()) {
        endStream();
        // Without an error, the status returns to connecting.
        setStatus(disconnected->error ? Status::failed(disconnected->error->description()) : Status::connecting());
        Q_EMIT streamStopped();
    } else if (event.as<SendspinEvent::StreamCleared>()) {
        if (isStreaming_)
            player_.clearStream();
    } else if (event.as<SendspinEvent::StreamEnded>()) {
        if (isStreaming_) {
            endStream();
            Q_EMIT streamStopped();
        }
    }
    // groupUpdated and synchronized: nothing to do.
}

void SendspinPlayer::startStream(const SendspinKit::SendspinStreamFormat& format)
{
    // Only 16- or 24-bit pcm is accepted. For example, 32-bit pcm is logged and ignored.
    if (format.codec != u"pcm" || (format.bitDepth != 16 && format.bitDepth != 24)) {
        qCCritical(lcSendspinPlayback, "Sendspin stream format not supported: %s %lld bit",
                   qUtf8Printable(format.codec), static_cast<long long>(format.bitDepth));
        return;
    }
    // A channel count beyond int is never narrowed; the engine refuses the rest of the range.
    if (format.channels < INT_MIN || format.channels > INT_MAX) {
        qCCritical(lcSendspinPlayback, "Sendspin stream could not start: %s",
                   qUtf8Printable(sendspinEngineErrorText(AudioCore::AudioCoreError::unsupportedStreamFormat())));
        return;
    }
    // Example: 48000 Hz, 2 channels, 24 bit becomes {48000.0, 2, 24}.
    const AudioCore::StreamFormat engineFormat{double(format.sampleRate), int(format.channels),
                                               int(format.bitDepth)};
    // A new format during a live stream is switched in place. If the engine has stopped streaming
    // on its own, a fresh stream begins instead.
    if (isStreaming_ && player_.isStreaming()) {
        player_.changeStreamFormat(engineFormat);
        return;
    }
    try {
        // On failure isStreaming_ stays false, so later audio events are dropped.
        player_.beginStream(engineFormat);
    } catch (const AudioCore::AudioCoreError& error) {
        qCCritical(lcSendspinPlayback, "Sendspin stream could not start: %s",
                   qUtf8Printable(sendspinEngineErrorText(error)));
        return;
    }
    setStreaming(true);
    Q_EMIT streamStarted();
}

void SendspinPlayer::endStream()
{
    // Cleared first, so the engine's own streamEnded is not taken for a preemption.
    if (!isStreaming_)
        return;
    setStreaming(false);
    player_.endStream();
}

void SendspinPlayer::playerEvent(const AudioCore::PlayerEvent& event)
{
    using Kind = AudioCore::PlayerEvent::Kind;
    // Only an engine-side end or preemption of a stream this bridge is running counts.
    if ((event.kind != Kind::streamEnded && event.kind != Kind::streamPreempted) || !isStreaming_)
        return;
    setStreaming(false);
    Q_EMIT streamPreempted();
}

void SendspinPlayer::setStatus(Status status)
{
    // Signals are emitted only when the value actually changes.
    if (status == status_)
        return;
    status_ = std::move(status);
    Q_EMIT statusChanged();
}

void SendspinPlayer::setStreaming(bool streaming)
{
    if (streaming == isStreaming_)
        return;
    isStreaming_ = streaming;
    Q_EMIT isStreamingChanged();
}

// While muted with the player still at 0, it reports the saved volume with mute true. For example,
// muting from 0.6 reports (60, true).
SendspinPlayer::ReportedState SendspinPlayer::currentState()
{
    const float volume = player_.volume();
    if (muted_ && volume == 0.0f)
        return {sendspinPercent(preMuteVolume_), true};
    // The user changed the volume while muted: that ends the mute.
    muted_ = false;
    return {sendspinPercent(volume), false};
}

// A forced report skips the duplicate check. lastReported_ is updated before delivery starts.
void SendspinPlayer::report(bool forced)
{
    if (!session_)
        return;
    const ReportedState state = currentState();
    if (!forced && lastReported_ == state)
        return;
    lastReported_ = state;
    // The task is not awaited; it gets the session that is current at this moment.
    deliverReport(session_, state);
}

// The task keeps the session handle until the report finishes, even if a new session has replaced
// it.
QCoro::Task<void> SendspinPlayer::deliverReport(SessionPointer session, ReportedState state)
{
    auto reporting = session->report(state.first, state.second);
    co_await std::move(reporting);
}

// SingleShotConnection delivers one notification per arming; volumeChangedLocally re-arms it.
void SendspinPlayer::armVolumeObservation()
{
    observingVolume_ = true;
    connect(
        &player_, &AudioCore::Player::volumeChanged, this,
        [this] {
            // The change handler runs as a main-thread task of its own, not inside setVolume.
            QMetaObject::invokeMethod(this, [this] { volumeChangedLocally(); }, Qt::QueuedConnection);
        },
        Qt::SingleShotConnection);
}

void SendspinPlayer::volumeChangedLocally()
{
    observingVolume_ = false;
    if (!session_)
        return; // observed again from the next start
    armVolumeObservation();
    // The report is sent after the debounce_ delay on the injected sleeper and still skips
    // unchanged states.
    debounceTimer_.start(sleeper_, debounce_, [this] { report(false); });
}

} // namespace SendspinPlayback
