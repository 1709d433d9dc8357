// Finds Music Assistant servers on the local network while some screen wants them: probes the
// well-known host and every host the service browser announces, offers the servers that answer
// and are not configured yet, and reports a configured server that now answers at another local
// address while its stored address is silent or answers as another server.
//
// The report is only a report: nothing here writes the stored list or the server in use. "/info"
// is public and server ids are not secret, so any device may echo a configured server's id; the
// receiver asks the user before the address (and with it the token) moves.
//
//   Stopped ──start() (first user)──► Searching ──last probe ends──► Listening
//      ▲                                 ▲  │                           │ │
//      │                                 │  └───── new host / check ◄───┘ │
//      │                                 └────────── searchAgain() ◄──────┘
//      └──────────────── stop() (last user), from Searching or Listening
//
// Transitions: start() → beginSearch(); a probe's end → probeEnded() (to Listening when the
// table is empty); queueDiscovered() and a stored check → launchProbe() (to Searching);
// searchAgain() → cancelSearch() + beginSearch(); the last stop() → endSearching().
//
// Every search has a generation (Support::LatestOnly). The browse task and every probe carry the
// generation they started in, hold the model by QPointer and change nothing once it moved on or
// the model went. Each base URL is probed at most once per search for discovery, and each
// configuration's stored address at most once per search.
//
// Threads: the GUI thread only. Log lines carry counts only; QDebug prints
// "MusicAssistantDiscoveryModel(redacted)".
#pragma once

#include "MusicAssistantKit/Discovery/MusicAssistantDiscoveredServer.h"
#include "MusicAssistantKit/Discovery/MusicAssistantProbe.h"
#include "MusicAssistantKit/Settings/MusicAssistantServerStore.h"

#include "Support/CancellationSource.h"
#include "Support/Channel.h"
#include "Support/LatestOnly.h"
#include "Support/SharedCompletion.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QUrl>
#include <QUuid>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QDebug;

namespace Support {
class Sleeper;
}

namespace MusicAssistantKit {

class MusicAssistantServiceBrowser;
struct MusicAssistantDiscoveredHost;

class MusicAssistantDiscoveryModel : public QObject {
    Q_OBJECT
public:

    // Starts nothing. `sleeper` must outlive the model's probes.
    MusicAssistantDiscoveryModel(MusicAssistantServerStore store, std::shared_ptr<MusicAssistantServiceBrowser> browser,
                                 MusicAssistantServerInfoFetch fetch, Support::Sleeper& sleeper,
                                 std::chrono::nanoseconds probeTimeout, QObject* parent = nullptr);
    // Cancels the browse and every probe; their tasks end at their next step.
    ~MusicAssistantDiscoveryModel() override;

    // One more user; the first begins a search.
    void start();
    // One user less; the last ends searching. Without users it does nothing.
    void stop();
    // While someone uses the model and no probe is pending: throws the search away and begins
    // a new one. Otherwise nothing.
    void searchAgain();
    // Recomputes the offers from what answered and the stored configurations.
    void refreshOffers();
    // Returns once no probe is pending.
    QCoro::Task<void> waitForIdle();

    // Servers that answered in this search and are not configured, in the order their URLs
    // were queued (the well-known host first).
    const QList<MusicAssistantDiscoveredServer>& offers() const { return offers_; }
    // At least one probe is pending.
    bool isSearching() const { return isSearching_; }
    // The probes of this search have all finished.
    bool hasSearched() const { return hasSearched_; }


    // The counts of this search (kept after the last stop() until the next search).
    qsizetype probedCount() const { return probed_.size(); }
    qsizetype answeredCount() const { return answered_; }
    qsizetype movedCount() const { return moved_; }
    int userCount() const { return users_; }

Q_SIGNALS:
    void offersChanged();
    void isSearchingChanged();
    void hasSearchedChanged();
    void configuredServerMoved(const QUuid& configurationID, const QString& serverID, const QUrl& newURL);

private:
    struct Found {
        qsizetype order; // position at which the URL was queued in this search, from 1
        MusicAssistantDiscoveredServer server;
    };
    // What a probe is for: a URL found by discovery, or the check of a configured server's
    // stored URL after that server (serverID) answered at newURL.
    struct Purpose {
        enum class Kind { discovered, storedCheck };
        Kind kind = Kind::discovered;
        qsizetype order = 0;
        QUuid configurationID;
        QString serverID;
        QUrl newURL;
    };
    struct PendingProbe {
        std::shared_ptr<Support::CancellationSource> source;
        Support::SharedCompletion<void> done;
    };

    void beginSearch();
    void endSearching();
    void cancelSearch();
    void queueDiscovered(const MusicAssistantDiscoveredHost& host);
    void launchProbe(const QUrl& url, Purpose purpose);
    void probeEnded(const QUuid& key, const std::optional<MAServerInfo>& answer, const QUrl& url, const Purpose& purpose);
    void handleDiscovered(const MAServerInfo& answer, const QUrl& url, qsizetype order);
    void handleStoredCheck(const std::optional<MAServerInfo>& answer, const Purpose& purpose);

    void setOffers(QList<MusicAssistantDiscoveredServer> offers);
    void setSearching(bool value);
    void setHasSearched(bool value);

    static QCoro::Task<void> browse(QPointer<MusicAssistantDiscoveryModel> self,
                                    Support::Channel<MusicAssistantDiscoveredHost> channel, std::int64_t generation,
                                    Support::CancellationToken token);
    static QCoro::Task<void> probe(QPointer<MusicAssistantDiscoveryModel> self, QUrl url, Purpose purpose, QUuid key,
                                   std::int64_t generation, MusicAssistantServerInfoFetch fetch,
                                   Support::Sleeper& sleeper, std::chrono::nanoseconds timeout,
                                   Support::CancellationToken token, Support::SharedCompletion<void> done);

    MusicAssistantServerStore store_;
    std::shared_ptr<MusicAssistantServiceBrowser> browser_;
    MusicAssistantServerInfoFetch fetch_;
    Support::Sleeper& sleeper_;
    std::chrono::nanoseconds probeTimeout_;

    int users_ = 0;
    Support::LatestOnly generation_;
    std::optional<Support::CancellationSource> browseSource_;
    QHash<QUuid, PendingProbe> probeTasks_;
    QSet<QString> probed_; // urlKey of the base URLs probed for discovery in this search
    QList<Found> found_;
    QSet<QUuid> moveChecked_;
    qsizetype answered_ = 0;
    qsizetype moved_ = 0;

    QList<MusicAssistantDiscoveredServer> offers_;
    bool isSearching_ = false;
    bool hasSearched_ = false;
};

// "MusicAssistantDiscoveryModel(redacted)".
QDebug operator<<(QDebug debug, const MusicAssistantDiscoveryModel& model);

} // namespace MusicAssistantKit
