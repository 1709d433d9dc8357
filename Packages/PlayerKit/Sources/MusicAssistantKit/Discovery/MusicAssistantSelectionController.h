// Which configured Music Assistant server the program uses now. It ranks the stored servers for
// the current Wi-Fi network, has the selector probe them, applies the decision (the chosen
// candidate, the reason line, the library label, every server's outcome, the shared holder of
// the server in use) and tells its owner when the server in use changed. It chooses again
// `debounce` after the network stops changing, and at once after an edit of the list that is not
// only a rename, a wake, or a lost connection. The Music Assistant backend takes its server from
// currentOrResolve().
//
//   Unchecked ──resolveNow()──► Decided (isValid) ──network change / edit / wake / drop──► Stale
//       │                          ▲                                                      │
//       │ changes, edits: stale    └──────────── resolveNow() (scheduled or asked) ◄──────┘
//
// Transitions: resolveNow() → apply() (a result that is not undecided); a rename → relabel();
// a network change → follow() → schedule(debounce); serversEdited()/serversChanged()/
// activeServerDropped() → schedule(none), which resolves at the next turn of the event loop.
// Before the first resolution only activeServerDropped() schedules; the others mark it stale.
//
// Threads: the GUI thread only. The follower and the scheduled task hold the controller by
// QPointer; a newer schedule cancels the waiting one. Log lines carry kinds only.
#pragma once

#include "MusicAssistantKit/Discovery/MusicAssistantServerRanking.h"
#include "MusicAssistantKit/Settings/MusicAssistantServerStore.h"

#include "Support/CancellationSource.h"
#include "Support/Channel.h"
#include "Support/SharedCompletion.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QUuid>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace Support {
class Sleeper;
}

namespace MusicAssistantKit {

class MusicAssistantActiveServer;
class MusicAssistantServerSelector;
class NetworkChangeSource;
class WiFiNetworkProvider;

class MusicAssistantSelectionController : public QObject {
    Q_OBJECT
public:
    using Candidate = MusicAssistantServerRanking::Candidate;
    using Outcomes = QHash<QUuid, MusicAssistantServerRanking::Outcome>;

    // Starts nothing. The selector, the Wi-Fi provider, the change source and `sleeper` must
    // outlive the controller.
    MusicAssistantSelectionController(MusicAssistantServerStore store, std::shared_ptr<MusicAssistantActiveServer> active,
                                      MusicAssistantServerSelector& selector, WiFiNetworkProvider& wifi,
                                      NetworkChangeSource& network, Support::Sleeper& sleeper,
                                      std::chrono::nanoseconds debounce, QObject* parent = nullptr);
    ~MusicAssistantSelectionController() override;

    // Begins following the network changes; nothing while a follower exists.
    void start();
    // Ends the follower and the pending re-resolution.
    void stop();

    // The server in use without probing while the decision is valid; otherwise resolveNow().
    QCoro::Task<std::optional<MusicAssistantServerConfiguration>> currentOrResolve();
    // Ranks, probes and applies now; answers the server in use afterwards (none when the
    // controller went meanwhile).
    QCoro::Task<std::optional<MusicAssistantServerConfiguration>> resolveNow();

    // The settings saved the list: a rename relabels, anything else re-resolves.
    void serversEdited();
    // Something outside the list may have changed what is reachable (a wake).
    void serversChanged();
    // The connection to the server in use was lost or failed.
    void activeServerDropped();
    // Returns once the pending re-resolution, if any, has finished.
    QCoro::Task<void> waitForPending();


    const std::optional<Candidate>& current() const { return current_; }
    const QString& reasonText() const { return reasonText_; }
    const std::optional<QString>& libraryName() const { return libraryName_; }
    const Outcomes& lastOutcomes() const { return lastOutcomes_; }
    bool hasDecision() const { return hasDecision_; }
    bool isResolving() const { return resolving_ > 0; }
    // The reason once decided; "Finding a server…" while the first choice is made; else none.
    std::optional<QString> statusText() const;
    qint64 resolutionCount() const { return resolutionCount_; }
    qint64 networkChangesSeen() const { return networkChangesSeen_; }

Q_SIGNALS:
    void currentChanged();
    void reasonTextChanged();
    void libraryNameChanged();
    void lastOutcomesChanged();
    void hasDecisionChanged(); // only when it turns true
    void isResolvingChanged();
    void statusTextChanged();
    // The server in use changed from `previous` to `next`, each none when there was or is none.
    void changed(const std::optional<MusicAssistantKit::MusicAssistantServerConfiguration>& previous,
                 const std::optional<MusicAssistantKit::MusicAssistantServerConfiguration>& next);

private:
    void apply(const MusicAssistantServerRanking::Decision& decision, const Outcomes& outcomes, bool hasCandidates);
    void relabel(const QList<MusicAssistantServerConfiguration>& list);
    void schedule(std::optional<std::chrono::nanoseconds> after);
    void networkChanged();

    static QCoro::Task<void> follow(QPointer<MusicAssistantSelectionController> self,
                                    Support::Channel<std::monostate> changes, Support::CancellationToken token);
    static QCoro::Task<void> pending(QPointer<MusicAssistantSelectionController> self,
                                     std::optional<std::chrono::nanoseconds> after, Support::Sleeper& sleeper,
                                     Support::CancellationToken token, Support::SharedCompletion<void> done);

    void setCurrent(std::optional<Candidate> value);
    void setReasonText(QString value);
    void setLibraryName(std::optional<QString> value);
    void setLastOutcomes(Outcomes value);
    void setResolving(int value);
    // Signals the derived isResolving and statusText when they changed.
    void publishDerived();

    std::optional<Candidate> current_;
    QString reasonText_;
    std::optional<QString> libraryName_;
    Outcomes lastOutcomes_;
    bool hasDecision_ = false;
    int resolving_ = 0;

    MusicAssistantServerStore store_;
    std::shared_ptr<MusicAssistantActiveServer> active_;
    MusicAssistantServerSelector& selector_;
    WiFiNetworkProvider& wifi_;
    NetworkChangeSource& network_;
    Support::Sleeper& sleeper_;
    std::chrono::nanoseconds debounce_;

    bool hasResolvedOnce_ = false;
    std::optional<QList<MusicAssistantServerConfiguration>> resolvedServers_;
    qint64 resolutionCount_ = 0;
    qint64 networkChangesSeen_ = 0;
    bool isValid_ = false;
    std::optional<Support::CancellationSource> changesSource_;
    std::optional<Support::CancellationSource> pendingSource_;
    std::optional<Support::SharedCompletion<void>> pendingDone_;

    bool holdDerived_ = false; // while a result is being applied
    bool publishedResolving_ = false;
    std::optional<QString> publishedStatus_;
};

} // namespace MusicAssistantKit
