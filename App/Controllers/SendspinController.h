// Makes This Mac a Sendspin player of the Music Assistant server the backend is connected to,
// while the user has that enabled. It owns no network code: it decides when the Sendspin player
// runs and for which server, builds the player's configuration from the backend's endpoint, and
// starts and stops the player strictly in order.
//
//   idle (runningURL none) ──begin(endpoint)──▶ running(url) ──halt(reason) / shutdown()──▶ idle
//
// Events, each queued as one operation in arrival order:
//   backend connected                  → decide(), and again once the    watchStates / start()
//                                        link is proven                  decideOnceProven()
//   backend in any other state         → halt(restart) if running        stopSession()
//   will sleep                         → the backend's link doubted,     start()
//                                        then halt(restart) if running,  stopSession()
//                                        then the machine may sleep      readyForSleepAfter()
//   did wake                           → the backend proves its link,    decideOnceProven()
//                                        and decide() at once            reevaluate()
//   the link answered after the wake   → decide()                        decideOnceProven()
//   isEnabled changed                  → decide()                        reevaluate()
//   server in use changes              → halt(restart) if running        stopSession() (composition root)
//   application terminates             → shutdown(), outside the queue
//
// Operation queue: `work_` holds the latest operation's completion; a new operation awaits it
// first, then runs if the controller still exists. None is cancelled, skipped or merged, so a
// halt and a following begin never interleave.
//
// Secrets: the endpoint's token goes only into the configuration handed to the player; neither it
// nor the endpoint is logged. The Sendspin socket sends the token before it learns which server
// answers, so a session runs only while the backend's connection is up and verified: the backend
// gives an endpoint only then, and a connection that is lost (reconnecting), or is being made or
// authenticated, halts the session; the `connected` that follows the server's check starts it
// again. After a sleep the client still reads connected until its ping times out, while the
// machine may have woken on another network: the controller doubts the backend's link at sleep
// and has it pinged at wake, the backend gives no endpoint until the server answers, and the
// answer starts the session again. A wake that is never signalled does not keep the session off
// for good: the answer to a keep-alive ping sent once the machine has slept and woken (within one
// period of the wake) counts as well, and so does a keep-alive answered before the sleep source
// says that no sleep is pending (the sleep was called off; a source that cannot tell, such as a
// bus without logind, leaves that to a minute awake); one sent between the doubt and the suspend
// does not, whenever it is answered, however long the freeze is in coming. A connection the
// backend opens again while the sleep is still to come is doubted as well: its `connected`
// starts nothing, and the answer that proves its link starts the session. The sleep source
// holds the sleep back until the halt has finished, so a session still opening its socket is
// dropped before the machine sleeps, not after it wakes.
// The session asks the backend for the endpoint before each connection attempt (the
// configuration's currentEndpoint), so its retries follow the same rule.
// Sleep and wake reach the backend's link here rather than in the composition root: the proof
// matters only to the endpoint this controller reads, and one handler keeps the order (doubt,
// then halt; prove, then decide) without depending on the order of two connections.
//
// Threads: main thread only.
#pragma once

#include "MusicAssistantKit/Backend/MusicAssistantSendspinEndpoint.h"
#include "MusicAssistantKit/Client/ConnectionState.h"
#include "SendspinKit/Messages/SendspinGoodbyeReason.h"
#include "SendspinKit/SendspinConnectionConfiguration.h"
#include "SendspinKit/SendspinIdentity.h"
#include "Support/CancellationSource.h"
#include "Support/Channel.h"
#include "Support/SharedCompletion.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>

namespace MusicAssistantKit {
class MusicAssistantBackend;
}
namespace SendspinPlayback {
class SendspinPlayer;
}
namespace Support {
class Defaults;
}

namespace Tavlen {

class SleepWakeSource;

class SendspinController final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isEnabled READ isEnabled WRITE setEnabled NOTIFY isEnabledChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY statusTextChanged)

public:
    static QString enabledKey() { return QStringLiteral("sendspin.enabled"); }
    static constexpr std::chrono::milliseconds defaultShutdownBound{500};

    // The machine's host name, "Mac" when it has none.
    static QString systemHostName();
    // The application's version, "0" when it has none.
    static QString applicationVersion();

    // Loads the identity (storing a new client id when none is stored) and isEnabled from
    // `defaults` ("sendspin.enabled": a stored Bool, else on); starts nothing. An empty host
    // name counts as "Mac", an empty version as "0". `shutdownBound` is how long shutdown() may
    // hold the main thread. `sendspin` must outlive the controller.
    SendspinController(SendspinPlayback::SendspinPlayer& sendspin, std::shared_ptr<MusicAssistantKit::MusicAssistantBackend> musicAssistant,
                       Support::Defaults& defaults, QString hostName, QString version,
                       std::shared_ptr<SleepWakeSource> sleepWake,
                       std::chrono::milliseconds shutdownBound = defaultShutdownBound, QObject* parent = nullptr);
    ~SendspinController() override;

    const SendspinKit::SendspinIdentity& identity() const { return identity_; }
    bool isEnabled() const { return isEnabled_; }
    // A different value is stored under "sendspin.enabled", then the controller decides again.
    void setEnabled(bool enabled);
    // One line for the settings window, from the player's status.
    QString statusText() const;
    // The server base URL a session was begun for; none while idle.
    const std::optional<QUrl>& runningURL() const { return runningURL_; }

    // Follows the backend's connection states and sleep and wake. Once.
    void start();
    // Stops the player with `shutdown`, spinning a local event loop in 20 ms slices until the
    // stop has finished or the bound has passed. At termination only, never from a model signal.
    void shutdown();
    // Queues a halt of the running session with `reason`; nothing when none runs by then.
    void stopSession(SendspinKit::SendspinGoodbyeReason reason);
    // Queues a decision.
    void reevaluate();

    // The configuration of one session.
    SendspinKit::SendspinConnectionConfiguration
    configuration(const MusicAssistantKit::MusicAssistantSendspinEndpoint& endpoint) const;

Q_SIGNALS:
    void isEnabledChanged();
    void statusTextChanged();

private:
    struct Operation {
        enum class Kind { decide, stopSession };
        Kind kind = Kind::decide;
        SendspinKit::SendspinGoodbyeReason reason = SendspinKit::SendspinGoodbyeReason::restart;
    };
    using Completion = Support::SharedCompletion<void>;

    void enqueue(Operation operation);
    void begin(const MusicAssistantKit::MusicAssistantSendspinEndpoint& endpoint);
    static QCoro::Task<void> runOperation(QPointer<SendspinController> self, std::optional<Completion> previous,
                                          Operation operation, Completion done);
    static QCoro::Task<void> decide(QPointer<SendspinController> self);
    static QCoro::Task<void> halt(QPointer<SendspinController> self, SendspinKit::SendspinGoodbyeReason reason);
    // Awaits the backend's proof of its link after a doubt (pinging at once when `pingNow`);
    // decides again once it is answered.
    static QCoro::Task<void> decideOnceProven(QPointer<SendspinController> self, bool pingNow);
    // Tells the sleep source that the machine may sleep once `halted` has resolved.
    static QCoro::Task<void> readyForSleepAfter(std::shared_ptr<SleepWakeSource> sleepWake, Completion halted);
    static QCoro::Task<void> watchStates(QPointer<SendspinController> self,
                                         Support::Channel<MusicAssistantKit::ConnectionState> states,
                                         Support::CancellationToken token);

    SendspinPlayback::SendspinPlayer& sendspin_;
    std::shared_ptr<MusicAssistantKit::MusicAssistantBackend> musicAssistant_;
    Support::Defaults& defaults_;
    QString version_;
    std::shared_ptr<SleepWakeSource> sleepWake_;
    std::chrono::milliseconds shutdownBound_;
    SendspinKit::SendspinIdentity identity_;
    bool isEnabled_ = true;
    std::optional<QUrl> runningURL_;
    std::optional<Completion> work_;
    Support::CancellationSource watchTask_;
};

} // namespace Tavlen
