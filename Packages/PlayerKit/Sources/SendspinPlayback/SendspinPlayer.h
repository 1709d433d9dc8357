// This Mac as a Sendspin player: the main-thread bridge between one Sendspin session at a time
// and the local Player's timed-PCM stream input. It begins, reformats, feeds, clears and ends
// the engine stream as the session's events say, applies the server's volume and mute to the
// engine, and reports the engine's volume and mute back (a burst of local changes once, after
// the debounce). It never touches the network itself.
//
//     off ──start──▶ connecting ──connected──▶ connected(name)
//                        ▲  ◀──disconnected(none)──┘   │
//                        └──────── disconnected(error) ▼
//                                             failed(sentence)     any ──stop──▶ off
//
//   start   replaces the session: the old one says goodbye (shutdown) before the new one starts
//   stop    ends everything at once, then awaits the old session's own stop
//   handle  one event of the current session, dropped when its generation is stale
//
// Every start and stop begins a new generation; the event task checks it (and that the bridge
// still exists) after every co_await, so a replaced session's late events are never applied.
// Sessions are shared: the event task and each report task hold the session they await.
// Destroying the bridge cancels its tasks and releases its session.
#pragma once

#include "AudioCore/Player/PlayerEventToken.h"
#include "SendspinKit/Messages/SendspinGoodbyeReason.h"
#include "SendspinKit/SendspinConnectionConfiguration.h"
#include "SendspinKit/Session/SendspinSessionDriving.h"
#include "Support/ClockTimer.h"
#include "Support/LatestOnly.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace AudioCore {
class Player;
struct PlayerEvent;
}

namespace Support {
class Sleeper;
}

namespace SendspinPlayback {

class SendspinPlayer final : public QObject {
    Q_OBJECT

public:
    struct Status {
        enum class Kind { connected, failed, off, connecting };

        Kind kind = Kind::off;
        QString text; // connected: the server's name; failed: the error's sentence

        static Status connected(QString serverName) { return {Kind::connected, std::move(serverName)}; }
        static Status failed(QString sentence) { return {Kind::failed, std::move(sentence)}; }
        static Status off() { return {Kind::off, {}}; }
        static Status connecting() { return {Kind::connecting, {}}; }

        bool operator==(const Status&) const = default;
    };

    Q_PROPERTY(SendspinPlayback::SendspinPlayer::Status status READ status NOTIFY statusChanged)
    Q_PROPERTY(bool isStreaming READ isStreaming NOTIFY isStreamingChanged)

    // Callable from any thread.
    using MakeSession = std::function<std::shared_ptr<SendspinKit::SendspinSessionDriving>(
        const SendspinKit::SendspinConnectionConfiguration&)>;

    // `player` (and `sleeper`, the steady clock when null) must outlive the Sendspin player.
    // `sleeper` paces the debounce of local volume changes.
    SendspinPlayer(AudioCore::Player& player, std::chrono::milliseconds debounce,
                   MakeSession makeSession, Support::Sleeper* sleeper = nullptr,
                   QObject* parent = nullptr);
    ~SendspinPlayer() override;

    AudioCore::Player& player() const { return player_; }
    std::chrono::milliseconds debounce() const { return debounce_; }
    const MakeSession& makeSession() const { return makeSession_; }

    Status status() const { return status_; }
    bool isStreaming() const { return isStreaming_; }


    // Replaces any running session with a new one for `configuration`.
    void start(const SendspinKit::SendspinConnectionConfiguration& configuration);
    // Ends everything at once; returns after the old session's stop(reason).
    QCoro::Task<void> stop(SendspinKit::SendspinGoodbyeReason reason);

Q_SIGNALS:
    void statusChanged();
    void isStreamingChanged();
    void streamStarted();   // after every successful start of the engine stream
    void streamPreempted(); // local playback took the engine from the stream
    void streamStopped();   // the server ended it, a disconnect, every stop

private:
    using SessionPointer = std::shared_ptr<SendspinKit::SendspinSessionDriving>;
    using ReportedState = std::pair<int, bool>; // volume 0…100, muted

    static QCoro::Task<void> consumeEvents(QPointer<SendspinPlayer> self, SessionPointer previous,
                                           SessionPointer session, Support::LatestOnly::Ticket ticket);
    static QCoro::Task<void> deliverReport(SessionPointer session, ReportedState state);

    void tearDown();
    void handle(const SendspinKit::SendspinEvent& event);
    void startStream(const SendspinKit::SendspinStreamFormat& format);
    void endStream();
    void playerEvent(const AudioCore::PlayerEvent& event);
    void setStatus(Status status);
    void setStreaming(bool streaming);
    ReportedState currentState();
    void report(bool forced);
    void armVolumeObservation();
    void volumeChangedLocally();

    AudioCore::Player& player_;
    std::chrono::milliseconds debounce_;
    MakeSession makeSession_;
    Support::Sleeper& sleeper_;
    AudioCore::PlayerEventToken observer_;
    Status status_ = Status::off();
    bool isStreaming_ = false;
    SessionPointer session_;
    Support::LatestOnly generation_; // its token is the event task's cancellation
    Support::ClockTimer debounceTimer_;
    bool observingVolume_ = false;
    bool muted_ = false;
    float preMuteVolume_ = 1.0f;
    std::optional<ReportedState> lastReported_;
};

} // namespace SendspinPlayback
