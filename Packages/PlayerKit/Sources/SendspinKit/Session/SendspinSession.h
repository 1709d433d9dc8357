// This Mac as one Sendspin player of a server: one connection after another, with a jittered
// back-off between them, each authenticating, announcing the player role, keeping the clock in
// step through bursts of time exchanges, and turning the server's messages and audio frames
// into SendspinEvents for the player bridge.
//
// One connection (SendspinSessionConnection.cpp):
//
//     auth ──auth_ok──▶ hello ──server/hello with player@v1──▶ syncing ──converged──▶ running
//       │                 │                                       │                    │
//       └─────────────────┴───── any failure, close or time-out ──┴────────────────────┘──▶ ended
//
//   runConnection  makes the input channel, connects, starts the receive task, waits for the
//                  socket to open, asks for the endpoint once more (none, or another address:
//                  the connection ends withdrawn, nothing sent), sends the token frame, arms
//                  deadline(auth), then handles inputs one at a time until one ends the
//                  connection; cleans up on every way out
//   handle         one Input: a frame, a receive failure or a timer expiry (the handling tables)
//   startBurst / exchangeDone   the time exchanges: 8 per burst, one in flight, 2 s each
//   sendState      client/state with the stored volume, mute and availability
//   after          arms one of the four timers; each pushes into its own connection's channel
//
// The run loop (SendspinSession.cpp), until stop(), cancellation or a refused token (close
// 4001) ends it with disconnected(none), resp. disconnected(unauthorized):
//
//   ┌─▶ ask the configuration's endpointNow() ──none──▶ wait (nothing sent, no event) ──┐
//   │        │ an endpoint: its base URL and token are the configuration's from now on    │
//   │        ▼                                                                            │
//   │   one connection ──ended──▶ disconnected(error) ──────────────────────────────────▶ │
//   └──────────────────────────── back-off (1 s again after one that reached running) ◀──┘
//
// A wait without an endpoint counts as a failed attempt for the back-off, and so does a
// connection withdrawn because the endpoint was gone by the time its socket opened (no event
// either way). The token is read at every attempt and again once the socket is open, just
// before it goes out, so neither a retry nor a slow opening (one that outlasts a sleep, say)
// sends it where the owner no longer vouches for the server.
//
// stop() says goodbye only on a connection that has sent its token; a socket still opening is
// dropped unopened, so nothing at all goes out on it.
//
// A text message longer than maxTextUnits is refused unread: it ends the connection with
// transport("message too large"). The server's JSON messages are small (the largest, stream/start
// with a codec header, takes a few KiB), so reading one on the session's thread is brief; binary
// audio frames are bounded by the transport's 4 MiB.
//
// Everything runs on the session's thread (the main thread); only co_awaits interleave. The
// receive task and the timers touch no state: they push Inputs into the connection's channel.
// Every timer sleeps on the injected sleeper (in production the steady clock, as the continuous
// clock would be). Destroying the session cancels its run loop, receive task and timers, closes
// a socket that is still open with 1000 (no goodbye) and finishes its event channel.
#pragma once

#include "SendspinKit/Clock/SendspinClockBurst.h"
#include "SendspinKit/Clock/SendspinClockState.h"
#include "SendspinKit/SendspinConnectionConfiguration.h"
#include "SendspinKit/SendspinError.h"
#include "SendspinKit/Session/SendspinReconnectPolicy.h"
#include "SendspinKit/Session/SendspinSessionDriving.h"
#include "SendspinKit/Transport/SendspinFrame.h"
#include "Support/CancellationSource.h"
#include "Support/Channel.h"
#include "Support/ClockTimer.h"
#include "Support/SharedCompletion.h"

#include <QObject>
#include <QPointer>

#include <array>
#include <memory>
#include <optional>
#include <variant>

namespace Support {
class Sleeper;
}

namespace SendspinKit {

class SendspinClock;
class SendspinTransport;
class SendspinTransportFactory;

class SendspinSession final : public QObject, public SendspinSessionDriving {
public:
    enum class Phase { auth, hello, syncing, running };
    // The longest text message read, in UTF-16 code units.
    static constexpr qsizetype maxTextUnits = 64 * 1024;
    enum class TimerSlot { handshake, stateDeadline, timeReply, burst };

    // What one connection handles, in arrival order.
    struct Failed {
        QString description; // the receive error's case-and-payload text
    };
    struct Deadline {
        Phase phase;
    };
    struct TimeTimeout {
        qint64 t1;
    };
    struct StateDeadline {};
    struct BurstTick {};
    using Input = std::variant<SendspinFrame, Failed, Deadline, TimeTimeout, StateDeadline, BurstTick>;

    // How a connection ended: its error (none only when it was stopped or withdrawn) and whether
    // it had reached the running phase. Withdrawn: the socket opened when no endpoint (or another
    // one) was given, and nothing was sent on it.
    struct ConnectionResult {
        std::optional<SendspinError> error;
        bool established = false;
        bool withdrawn = false;
    };

    // `sleeper` must outlive the session.
    SendspinSession(SendspinConnectionConfiguration configuration,
                    std::shared_ptr<SendspinTransportFactory> transports,
                    std::shared_ptr<SendspinClock> clock, Support::Sleeper& sleeper,
                    SendspinReconnectPolicy reconnect);
    ~SendspinSession() override;

    // As given, with the base URL and token of the latest attempt.
    const SendspinConnectionConfiguration& configuration() const { return configuration_; }
    const std::shared_ptr<SendspinTransportFactory>& transports() const { return transports_; }
    const std::shared_ptr<SendspinClock>& clock() const { return clock_; }
    Support::Sleeper& sleeper() const { return sleeper_; }
    const SendspinReconnectPolicy& reconnect() const { return reconnect_; }
    int volume() const { return volume_; }
    bool isMuted() const { return muted_; }
    bool isAvailable() const { return available_; }
    bool isRunning() const { return running_; }
    Phase phase() const { return phase_; }
    // The t1 of the time exchange in flight, if any.
    std::optional<qint64> pendingExchange() const { return pendingT1_; }
    // Audio chunks dropped because the clock was not trusted yet; never reset.
    qint64 droppedChunks() const { return droppedChunks_; }

    // SendspinSessionDriving
    // The first call hands out the channel made at construction (events emitted before wait
    // there); a later call finishes the earlier channel and hands out a fresh one.
    Support::Channel<SendspinEvent> events() override;
    QCoro::Task<void> start() override;
    QCoro::Task<void> stop(SendspinGoodbyeReason reason) override;
    // Stores the volume clamped to 0…100 and the mute state, then reports; never fails.
    QCoro::Task<void> report(int volume, bool muted) override;

    // Stores the availability, then reports; never fails.
    QCoro::Task<void> setAvailable(bool available);
    // Server µs to local µs; none while the clock is not converged.
    std::optional<qint64> localMicros(qint64 serverMicros) const;

private:
    // SendspinSession.cpp: the run loop.
    QCoro::Task<void> runLoop(Support::CancellationToken token);
    void emitEvent(SendspinEvent event);

    // SendspinSessionConnection.cpp: one connection.
    QCoro::Task<ConnectionResult> runConnection(std::shared_ptr<SendspinTransport> transport,
                                                Support::CancellationToken token);
    QCoro::Task<std::optional<ConnectionResult>> handle(Input input);
    QCoro::Task<std::optional<ConnectionResult>> handleText(const QString& text);
    std::optional<ConnectionResult> handleClosed(const SendspinFrame& frame) const;
    void handleBinary(const QByteArray& bytes);
    QCoro::Task<void> startBurst();
    QCoro::Task<void> sendTimeRequest();
    QCoro::Task<void> exchangeDone();
    QCoro::Task<void> sendState();
    QCoro::Task<void> send(QString text);
    void after(TimerSlot slot, std::chrono::nanoseconds duration, Input input);
    void cleanUpConnection();

    SendspinConnectionConfiguration configuration_;
    std::shared_ptr<SendspinTransportFactory> transports_;
    std::shared_ptr<SendspinClock> clock_;
    Support::Sleeper& sleeper_;
    SendspinReconnectPolicy reconnect_;
    std::optional<Support::Channel<SendspinEvent>> eventChannel_; // until events() takes it
    std::optional<Support::ChannelSender<SendspinEvent>> eventSender_;
    std::optional<Support::CancellationSource> runSource_;
    std::optional<Support::SharedCompletion<void>> runEnded_;
    std::shared_ptr<SendspinTransport> transport_;
    bool tokenSent_ = false; // the current connection has sent its token frame: a goodbye is owed
    bool stopped_ = false;
    SendspinClockState clockState_;
    bool available_ = false;
    int volume_ = 100;
    bool muted_ = false;
    qint64 droppedChunks_ = 0;
    bool running_ = false;
    Phase phase_ = Phase::auth;
    SendspinClockBurst burst_{SendspinClockBurst::defaultSize};
    int attempts_ = 0;
    std::optional<qint64> pendingT1_;
    std::optional<Support::ChannelSender<Input>> input_;
    std::optional<Support::CancellationSource> receiveSource_;
    std::array<Support::ClockTimer, 4> timers_;
};

} // namespace SendspinKit
