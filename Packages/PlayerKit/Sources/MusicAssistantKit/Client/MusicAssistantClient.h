// One connection to one Music Assistant server: opens the API socket, checks the server's first
// frame (schema range, server id), authenticates with the token, matches replies to calls under
// fresh message ids, fans server events out to subscribers, pings to notice a dead link and
// reconnects with back-off after a loss until the server is back or the failure is final.
//
// An event-driven state machine on the thread that made it (the main thread). Every connection
// incarnation has a generation number; whatever a replaced incarnation's socket, timers or
// handshake report afterwards is dropped. Every wait is bounded on the injected clock. Waiting
// callers resume from the event loop, never inside a socket signal.
//
// Incoming frames are read (MAEnvelope::parse) one at a time and strictly in arrival order. A
// frame shorter than inlineReadLength is read at once in the socket's signal, on the client's
// thread, when nothing waits ahead of it; a longer one is read on a worker thread, so a large
// reply does not hold up the client's thread, and everything that arrives while it is read
// (small frames, the socket's close or failure) waits in line behind it. Frames of a replaced
// connection are dropped unread, waiting or not (one already on the worker is read, then
// dropped).
//
// A frame over MAEnvelope::maxFrameBytes is not read at all: it ends the connection like a lost
// socket, with transport(replyTooLargeCode) for the calls that waited. What waits is bounded by
// maxWaitingFrames and maxWaitingBytes (frames of replaced connections are dropped first): a
// frame past either bound ends the connection at once, with transport(readBacklogCode) for the
// calls that waited, and what waited is dropped unread; a live connection then reconnects as
// after any loss, a handshake fails with that error. A read that fails (the reader throws, say
// for want of memory on a large frame, here or on the worker), or whose handling throws, ends the
// connection the same way, with transport(readFailedCode); reading goes on with the next frame.
//
// Whether the link still reaches the server it checked (isLinkProven), per link:
//
//   proven ──a sleep announced──▶ doubted ──proveLink()──▶ proving ──pong to a ping sent──▶ proven
//     │                            │                        ▲        after proveLink()
//     │                            ├──pong to a keep-alive ping sent after the machine slept
//     │                            │  and woke──▶ proven
//     │                            └──a keep-alive answered, then the sleep found called off
//     │                               (sleepPendingAnswered)──▶ proven
//     └──────────────────────proveLink()────────────────────┘
//
//   a proof holds only while the machine has not been suspended since it: a proven link counts
//   as unproven, at the moment anyone asks, once the sleeper's suspendedTime() has grown since the
//   proof (whatever signals did or did not arrive), until the pong to a ping sent after that
//   suspend proves it again. The handshake's proof counts from the moment the link was made.
//
//   sleeps are announced through the MachineSleep the client shares with its owner's other
//   clients (linkMayBeStale() announces one there): an announcement doubts the link of every
//   client that shares it, during the handshake too. A new link starts proven (its handshake
//   checked the server), unless a sleep is in force (not known to be over): then it starts doubted
//   under that sleep, as the link it replaces was (a reconnect inside the sleep's delay proves
//   nothing that the freeze may still change). The sleep outlives the links and clients it
//   doubts, and is over once proveLink() is called (the wake), once the machine has been
//   suspended since the announcement, once a link doubted under it is proven, or, while nobody
//   says that it is still to come, once the machine has stayed awake sleepCalledOffAfter. A link
//   doubted under a sleep that is over is proven by the pong to its next keep-alive ping. A doubt
//   or proof asked for while the handshake runs carries over to the link (activate() pings at
//   once when proving)
//   pings           one at a time: each pong answers the ping on its way, which keeps the
//                   sleeper's suspendedTime() at which it went out. A pong read after a suspend
//                   since its own ping proves nothing, however that ping was sent: it may have
//                   waited in a buffer across the freeze, and after the wake the address may
//                   lead elsewhere
//   a sleep announced  doubted under it; the proveLink() calls waiting on the link get false
//   proveLink       the sleep is over; proving; pings now, or after the pong of a ping on its
//                   way (sendPing), as that pong may have waited in a buffer since before the
//                   doubt
//   proveLink(false) waits for the proof without pinging (true at once when proven)
//   pongArrived     the pong to a ping sent after proveLink() (proving), or, while doubted,
//                   to one sent once the doubt's sleep was over (the machine slept and woke, or
//                   the sleep was ended), or, while proven before a suspend, to one sent after
//                   it, with no suspend since that ping: proven, the waiting calls get true. A
//                   ping sent between the doubt and the suspend proves nothing, however its
//                   answer comes (before the freeze, or out of a buffer after the wake). So a
//                   wake that is never signalled leaves the link doubted for one keep-alive
//                   period after the wake at most. Any other pong while doubted asks the doubt's
//                   SleepPending whether the sleep is still to come (one question at a time)
//   sleepPendingAnswered  the sleep is not pending (called off, or over) and the machine has
//                   not been suspended since the answered pong's own ping went out: no freeze
//                   came between that ping and this answer, so it proves the link. A yes stays
//                   in force until a no or a suspend (a later "cannot tell" does not undo it):
//                   meanwhile nothing but a suspend or proveLink() proves the link, however
//                   long the machine stays awake (the freeze may come late: hooks run and
//                   filesystems sync after the delay locks are released)
//   no SleepPending, or it cannot tell and never said yes: once the machine has stayed awake
//                   sleepCalledOffAfter since the doubt, the sleep counts as called off, and the
//                   pong to a keep-alive ping sent after that proves the link
//   a lost, replaced or closed link gives every waiting call false; a missing pong ends the
//   link after pongTimeout whatever its proof
//
// Destroying the client ends every waiting call and connect with disconnected, finishes its
// streams and closes its socket with 1000 without waiting.
//
// The token never reaches a log line, an error or a state text.
#pragma once

#include "MusicAssistantKit/Client/ConnectionState.h"
#include "MusicAssistantKit/Client/MachineSleep.h"
#include "MusicAssistantKit/Client/MusicAssistantError.h"
#include "MusicAssistantKit/Client/ReconnectPolicy.h"
#include "MusicAssistantKit/MAEnvelope.h"
#include "MusicAssistantKit/MAJSON.h"
#include "MusicAssistantKit/MARequest.h"
#include "MusicAssistantKit/MAValueReader.h"
#include "MusicAssistantKit/Models/MAServerEvent.h"
#include "MusicAssistantKit/Models/MAServerInfo.h"
#include "MusicAssistantKit/MusicAssistantToken.h"

#include "Support/CancellationSource.h"
#include "Support/Channel.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <chrono>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace Support {
class Sleeper;
}

namespace MusicAssistantKit {

class MAHTTPTransport;
class MAWebSocketTransport;
class MAWebSocketTransportFactory;
struct MAWebSocketFrame;

class MusicAssistantClient : public QObject {
    Q_OBJECT
public:
    using ConnectionState = MusicAssistantKit::ConnectionState;
    using Duration = std::chrono::nanoseconds;

    static constexpr qint64 supportedSchemaVersion = 65;
    static constexpr qint64 minimumSchemaVersion = 28;
    // Our own close waits this long for the peer before the socket is dropped.
    static constexpr Duration closeBound = std::chrono::seconds(2);
    // Each event subscriber keeps at most this many events not taken yet.
    static constexpr qsizetype eventBufferSize = 64;
    // A frame shorter than this many UTF-16 units (bytes, for the ASCII JSON servers send) is
    // read on the client's thread when nothing waits ahead of it, sparing the reply two thread
    // hops. At this size the read holds that thread for about half a millisecond on a busy
    // machine, a 1 MiB page more than ten milliseconds (BenchMusicAssistantKit's
    // readFrameHereOrOnWorker).
    static constexpr qsizetype inlineReadLength = 64 * 1024;
    // What may wait to be read, counting the frame on the worker: frames, and the bytes their
    // text holds (two a UTF-16 unit). Four frames at the size cap fit, or thousands of events
    // behind a large reply.
    static constexpr qsizetype maxWaitingFrames = 10000;
    static constexpr qsizetype maxWaitingBytes = 64 * 1024 * 1024;
    // A doubted link with no suspend for this long of waking time, when nobody can tell whether
    // the sleep is still to come: the sleep counts as called off, and a keep-alive answer proves
    // the link again.
    static constexpr Duration sleepCalledOffAfter = MachineSleep::calledOffAfter;
    // The least growth of the time suspended that counts as a suspend.
    static constexpr Duration suspendNoticed = MachineSleep::suspendNoticed;

    MusicAssistantClient(QUrl baseURL, MAWebSocketTransportFactory& transports, MAHTTPTransport& http,
                         Support::Sleeper& clock, Duration pingInterval = std::chrono::seconds(25),
                         Duration pongTimeout = std::chrono::seconds(10),
                         Duration callTimeout = std::chrono::seconds(15),
                         ReconnectPolicy reconnect = ReconnectPolicy::defaultPolicy(),
                         std::shared_ptr<MachineSleep> sleep = nullptr, QObject* parent = nullptr);
    ~MusicAssistantClient() override;

    const ConnectionState& state() const { return state_; }
    const std::optional<MAServerInfo>& serverInfo() const { return serverInfo_; }
    qint64 connectionCount() const { return connectionCount_; }
    qsizetype pendingCallCount() const { return qsizetype(pending_.size()); }
    // What waits to be read now (see maxWaitingFrames and maxWaitingBytes).
    qsizetype waitingFrameCount() const;
    qsizetype waitingBytes() const;
    const QUrl& baseURL() const { return baseURL_; }
    Duration callTimeout() const { return callTimeout_; }

    // The current state at once, then every state published. Unbounded; never finished by the
    // client.
    Support::Channel<ConnectionState> states();
    // Events that arrive from now on, the newest 64 not yet taken. Finished when a reconnect
    // fails for good.
    Support::Channel<MAServerEvent> events();

    // Opens, checks and authenticates the connection and returns the server's info; while
    // connected, returns the held info at once. Throws MusicAssistantError, or CancelledError
    // when `cancel` fires or a newer connect() or disconnect() replaces this one.
    QCoro::Task<MAServerInfo> connect(MusicAssistantToken token,
                                      std::optional<QString> expectedServerID = std::nullopt,
                                      Support::CancellationToken cancel = {});

    // Sends one request and returns its (merged) result. The wait is bounded by `timeout`, else
    // the request's own timeout, else callTimeout(). Throws MusicAssistantError or
    // CancelledError.
    QCoro::Task<MAJSON> call(MARequest request, std::optional<Duration> timeout = std::nullopt,
                             Support::CancellationToken cancel = {});

    // The same, decoding the result as T; a result that does not decode throws
    // decoding(command, describe(error)).
    template <typename T>
    QCoro::Task<T> call(MARequest request, std::optional<Duration> timeout = std::nullopt,
                        Support::CancellationToken cancel = {});

    // Connected, and the link known to reach the server it checked, with no suspend since it was
    // (see above).
    bool isLinkProven() const;
    // Asks whether the sleep that made the link doubted is still to come (MachineSleep). Called
    // on the client's thread.
    using SleepPending = MachineSleep::SleepPending;

    // The link may no longer reach the server (the machine is going to sleep): it counts as
    // unproven until the server answers a ping sent after proveLink(), or a keep-alive ping sent
    // after the machine slept and woke, or a keep-alive ping answered before `sleepPending` says
    // that no sleep is pending (without a suspend since that ping went out). Without
    // `sleepPending`, or while it cannot tell and has never said yes, a keep-alive ping sent once
    // the machine has stayed awake sleepCalledOffAfter proves it too. A link opened before the
    // sleep is over (a reconnect) starts doubted the same way; one opened after it starts proven.
    // Announces the sleep to every client that shares this one's MachineSleep. Sends nothing.
    void linkMayBeStale(SleepPending sleepPending = {});
    // The machine woke: the sleep is over. Pings at once and returns true once the server
    // answers that ping on this link; false when the link is lost, replaced or doubted again
    // first, or there is none. The link counts as unproven meanwhile; a missing pong ends it
    // after pongTimeout, as any ping's does.
    // Without `pingNow`: sends nothing and waits for what proves the link next (true at once
    // when it is proven).
    QCoro::Task<bool> proveLink(bool pingNow = true);

    // Closes the connection on request; no reconnect follows.
    QCoro::Task<void> disconnect();
    // Drops the connection at once, for an owner letting the client go: frames still in flight
    // are dropped unread and no reconnect starts, even while a task still holds the client.
    void abandon();

    // Reads one frame; MAEnvelope::parse unless setFrameReader() gave another. Called on the
    // client's thread and on worker threads, so it must be safe to call from several at once.
    using FrameReader = std::function<MAEnvelope(const QString& frame)>;
    // Replaces the frame reader (a test's may throw); before connect().
    void setFrameReader(FrameReader reader);
    // Called on the client's thread with each message of the live connection just before it is
    // handled. For tests: a probe may throw, as a failed allocation while a large reply is
    // merged would, and the connection then ends as for a frame that cannot be read.
    using MessageProbe = std::function<void(const MAEnvelope& message)>;
    void setMessageProbe(MessageProbe probe);

    // The largest "/info" body read: the server's information is a few hundred bytes.
    static constexpr qsizetype maxServerInfoBytes = 64 * 1024;

    // The server's "/info" over plain HTTP, bounded by `timeout` and maxServerInfoBytes;
    // CancelledError when `cancel` fires (the request is aborted).
    static QCoro::Task<MAServerInfo> serverInfo(QUrl baseURL, MAHTTPTransport& http, Duration timeout,
                                                Support::CancellationToken cancel = {});

    // Short detail text of a decoding failure: the decoder's text, else "unreadable".
    static QString describe(const std::exception& error);

private:
    struct Link;
    using SleepDoubt = MachineSleep::Doubt;
    struct Inbound;
    struct Arrival;
    struct Pending;

    QCoro::Task<MAServerInfo> handshake(Support::CancellationToken cancel, quint64& attemptGeneration);
    QCoro::Task<void> awaitAuthReply(std::shared_ptr<Link> link, Support::CancellationToken cancel);
    QCoro::Task<void> reconnectLoop(Support::CancellationToken stop);
    std::shared_ptr<Link> makeLink(quint64 generation);
    bool isCurrent(const std::shared_ptr<Link>& link) const;
    void arrive(std::unique_ptr<Arrival> arrival);
    QCoro::Task<void> readArrivals();
    void readHere(const std::shared_ptr<Link>& link, Arrival& arrival);
    static bool readsWhereItArrives(const QString& text);
    static qsizetype textBytes(const QString& text);
    void dropReplacedArrivals();
    void failedToRead(const std::shared_ptr<Link>& link, const std::exception_ptr& failure);
    void endReading(const std::shared_ptr<Link>& link, const MusicAssistantError& error);
    void deliver(const std::shared_ptr<Link>& link, Inbound item);
    // deliver(), ending the connection as for an unreadable frame when handling what was read
    // throws.
    void deliverRead(const std::shared_ptr<Link>& link, Inbound item);
    void activate(MAServerInfo info, const std::shared_ptr<Link>& link);
    void handleMessage(const MAEnvelope& envelope);
    void schedulePing(const std::shared_ptr<Link>& link);
    void sendPing(const std::shared_ptr<Link>& link);
    void pongArrived(const std::shared_ptr<Link>& link);
    // Whether the machine has been suspended since the sleeper's suspendedTime() read
    // `suspendedTime`.
    bool suspendedSince(Duration suspendedTime) const;
    // Whether the link is proven and the machine has not been suspended since.
    bool proofHolds(const Link& link) const;
    // A sleep was announced: the link, if any, is doubted under it.
    void doubtLink(const std::shared_ptr<SleepDoubt>& doubt);
    // Whether the answer to a ping sent now would prove the link (see above).
    bool answerWouldProve(const Link& link) const;
    void linkProven(const std::shared_ptr<Link>& link);
    // Asks the doubted link's SleepPending whether the sleep is still to come, unless a question
    // is out already; the answer, with the time suspended when the answered ping went out, goes
    // to sleepPendingAnswered().
    void askSleepPending(const std::shared_ptr<Link>& link);
    static QCoro::Task<void> awaitSleepPending(QPointer<MusicAssistantClient> self, std::weak_ptr<Link> link,
                                               std::weak_ptr<SleepDoubt> doubt, Duration suspendedAtPing,
                                               SleepPending ask);
    void sleepPendingAnswered(const std::shared_ptr<Link>& link, const std::shared_ptr<SleepDoubt>& doubt,
                              Duration suspendedAtPing, std::optional<bool> pending);
    void loseConnection(quint64 generation, const MusicAssistantError& cause = MusicAssistantError::disconnected());
    std::unique_ptr<Pending> takePending(const QString& id);
    void timeOutCall(const QString& id, quint64 generation);
    void cancelCall(const QString& id, quint64 generation);
    void failAllPending(const MusicAssistantError& error);
    std::shared_ptr<Link> takeLink();
    void cancelReconnect();
    void publish(ConnectionState state);
    void finishEvents();
    void closeInBackground(const std::shared_ptr<Link>& link);

    const QUrl baseURL_;
    MAWebSocketTransportFactory& transports_;
    MAHTTPTransport& http_;
    Support::Sleeper& clock_;
    const Duration pingInterval_;
    const Duration pongTimeout_;
    const Duration callTimeout_;
    const ReconnectPolicy reconnectPolicy_;

    ConnectionState state_;
    std::optional<MAServerInfo> serverInfo_;
    qint64 connectionCount_ = 0;
    quint64 generation_ = 0;
    std::shared_ptr<Link> link_;
    std::shared_ptr<MachineSleep> sleep_; // the sleep announced and not known to be over, shared
    std::deque<std::unique_ptr<Arrival>> arrivals_; // waiting behind the worker's frame, in arrival order
    qsizetype queuedBytes_ = 0;                     // text bytes in arrivals_
    std::optional<qsizetype> workerBytes_;          // text bytes of the frame on the worker
    bool reading_ = false;                          // readArrivals() runs; until it ends, frames get in line
    FrameReader frameReader_ = &MAEnvelope::parse;
    MessageProbe messageProbe_;
    std::unique_ptr<Support::CancellationSource> reconnectStop_;
    qint64 nextMessageID_ = 1;
    std::map<QString, std::unique_ptr<Pending>> pending_;
    std::optional<MusicAssistantToken> token_;
    std::optional<QString> expectedServerID_;
    bool userDisconnected_ = false;
    quint64 nextSubscriberID_ = 0;
    std::map<quint64, Support::ChannelSender<MAServerEvent>> eventSenders_;
    std::map<quint64, Support::ChannelSender<ConnectionState>> stateSenders_;
};

template <typename T>
QCoro::Task<T> MusicAssistantClient::call(MARequest request, std::optional<Duration> timeout,
                                          Support::CancellationToken cancel)
{
    const QString command = request.command;
    const MAJSON result = co_await call(std::move(request), timeout, std::move(cancel));
    std::optional<T> value;
    try {
        value.emplace(result.template decode<T>());
    } catch (const std::exception& error) {
        throw MusicAssistantError::decoding(command, describe(error));
    }
    co_return std::move(*value);
}

} // namespace MusicAssistantKit
