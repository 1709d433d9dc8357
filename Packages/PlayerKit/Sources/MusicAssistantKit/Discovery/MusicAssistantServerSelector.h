// Turns a ranked list of candidate servers into a decision: every distinct base URL is probed at
// once ("/info", raced against the probe timeout), outcomes are recorded as the answers come in,
// and the ranking decides after each one, so the best-ranked server that answers correctly wins
// as soon as every better-ranked one has failed. Then the probes still running are cancelled and
// awaited: once resolve() returns, nothing of the resolution runs any more.
//
// Two callers with an equal list share one resolution (the second joins it); a caller with
// another list replaces it, and the replaced run ends with what it had, normally undecided.
//
// Threads: the GUI thread only; the state (the running resolution, the join count) is touched
// only between awaits, so a QObject there stands for an actor. The runs hold no reference to the
// selector and tasks re-check it by QPointer after each await.
#pragma once

#include "MusicAssistantKit/Discovery/MusicAssistantProbe.h"
#include "MusicAssistantKit/Discovery/MusicAssistantServerRanking.h"

#include "Support/CancellationSource.h"
#include "Support/SharedCompletion.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QUuid>

#include <chrono>
#include <memory>
#include <optional>

namespace Support {
class Sleeper;
}

namespace MusicAssistantKit {

class MAHTTPTransport;

class MusicAssistantServerSelector : public QObject {
    Q_OBJECT
public:
    struct Result {
        MusicAssistantServerRanking::Decision decision;
        // An entry for every candidate whose probe came back before the resolution ended.
        QHash<QUuid, MusicAssistantServerRanking::Outcome> outcomes;

        friend bool operator==(const Result&, const Result&) = default;
    };

    // The "/info" timeout of urlSessionFetcher.
    static constexpr std::chrono::seconds fetchTimeout{3};

    // `sleeper` must outlive every resolution.
    MusicAssistantServerSelector(MusicAssistantServerInfoFetch fetch, Support::Sleeper& sleeper,
                                 std::chrono::nanoseconds probeTimeout, QObject* parent = nullptr);
    // Cancels the running resolution; its callers still get its result.
    ~MusicAssistantServerSelector() override;

    // The decision for `candidates` (ranked). Never throws. `cancel` cancels a resolution this
    // call started (the call still waits for its result, then undecided as a rule); a call that
    // joined one is not affected by its own `cancel`.
    QCoro::Task<Result> resolve(QList<MusicAssistantServerRanking::Candidate> candidates,
                                Support::CancellationToken cancel = {});

    // Calls that joined a resolution already running.
    qint64 joinedCount() const { return joined_; }

    // The production probe: MusicAssistantClient::serverInfo over `http` within 3 s. One
    // transport serves every probe of the selector and of the discovery model.
    static MusicAssistantServerInfoFetch urlSessionFetcher(std::shared_ptr<MAHTTPTransport> http);

private:
    struct Running {
        QUuid id;
        QList<MusicAssistantServerRanking::Candidate> candidates;
        std::shared_ptr<Support::CancellationSource> source;
        Support::SharedCompletion<Result> result;
    };

    static QCoro::Task<void> runInto(QList<MusicAssistantServerRanking::Candidate> candidates,
                                     MusicAssistantServerInfoFetch fetch, Support::Sleeper& sleeper,
                                     std::chrono::nanoseconds timeout, Support::CancellationToken token,
                                     Support::SharedCompletion<Result> result);
    static QCoro::Task<Result> run(QList<MusicAssistantServerRanking::Candidate> candidates,
                                   MusicAssistantServerInfoFetch fetch, Support::Sleeper& sleeper,
                                   std::chrono::nanoseconds timeout, Support::CancellationToken token);

    MusicAssistantServerInfoFetch fetch_;
    Support::Sleeper& sleeper_;
    std::chrono::nanoseconds probeTimeout_;
    std::optional<Running> running_;
    qint64 joined_ = 0;
};

size_t qHash(const MusicAssistantServerSelector::Result& result, size_t seed = 0);

} // namespace MusicAssistantKit
