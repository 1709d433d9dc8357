/*
 * Probes ranked candidates in parallel and returns a decision with the outcomes gathered.
 * resolve() joins a running resolution for an equal candidate list, otherwise cancels it and
 * starts runInto(), which runs run() detached and hands its Result to every waiter through a
 * shared completion. run() probes each distinct base URL once, maps each answer to an outcome for
 * every candidate using that URL, calls decide() after each answer and cancels the rest once it is
 * decided. running_ is the state shared between calls.
 */
#include "MusicAssistantKit/Discovery/MusicAssistantServerSelector.h"

#include "MusicAssistantKit/Client/MusicAssistantClient.h"
#include "MusicAssistantKit/Discovery/MusicAssistantSelectionLog.h"
#include "MusicAssistantKit/Settings/MusicAssistantServerAddress.h"
#include "MusicAssistantKit/Transport/MAHTTPTransport.h"

#include "Support/CancelledError.h"
#include "Support/HashCombine.h"
#include "Support/TaskGroup.h"

#include <QPointer>
#include <QSet>

#include <utility>

namespace MusicAssistantKit {

namespace {

using SelectorDecision = MusicAssistantServerRanking::Decision;
using SelectorOutcome = MusicAssistantServerRanking::Outcome;
using SelectorProbeResult = MusicAssistantProbe::Result;

// One child's answer: the index of its URL among the distinct ones, and the probe's result.
struct SelectorProbed {
    qsizetype urlIndex;
    SelectorProbeResult result;
};

// Gives the decision kind as a fixed word, so log lines never carry server data.
const char* selectorKindText(SelectorDecision::Kind kind)
{
    switch (kind) {
    case SelectorDecision::Kind::chosen:
        return "chosen";
    case SelectorDecision::Kind::undecided:
        return "undecided";
    case SelectorDecision::Kind::none:
        return "none";
    }
    return "undecided";
}

std::optional<SelectorOutcome> selectorOutcome(const MusicAssistantServerConfiguration& server, const SelectorProbeResult& probe)
{
    // A cancelled probe records no outcome, so its candidate stays unanswered and can keep the
    // decision undecided.
    switch (probe.kind) {
    case SelectorProbeResult::Kind::cancelled:
        return std::nullopt;
    case SelectorProbeResult::Kind::failed:
        return SelectorOutcome::unreachable;
    case SelectorProbeResult::Kind::timedOut:
        return SelectorOutcome::timedOut;
    case SelectorProbeResult::Kind::info:
        break;
    }
    const MAServerInfo& info = *probe.info;
    // A configuration with no stored server id is always a mismatch, even when something answered.
    if (!server.address.serverID || *server.address.serverID != info.serverID)
        return SelectorOutcome::mismatch;
    // The two schema ranges must overlap; for example, a server spanning 20 to 26 against a client
    // spanning 25 to 28 passes both tests and is reachable.
    if (info.minSupportedSchemaVersion <= MusicAssistantClient::supportedSchemaVersion
        && info.schemaVersion >= MusicAssistantClient::minimumSchemaVersion)
        return SelectorOutcome::reachable;
    return SelectorOutcome::schemaUnsupported;
}

QCoro::Task<SelectorProbed> selectorProbeChild(qsizetype urlIndex, QUrl url, MusicAssistantServerInfoFetch fetch,
                                               Support::Sleeper& sleeper, std::chrono::nanoseconds timeout,
                                               Support::CancellationToken token)
{
    auto probing = MusicAssistantProbe::run(std::move(url), std::move(fetch), sleeper, timeout, token);
    // Named first: GCC 12 destroys a temporary awaited inside a braced initializer twice.
    SelectorProbeResult result = co_await std::move(probing);
    co_return SelectorProbed{urlIndex, std::move(result)};
}

} // namespace

MusicAssistantServerSelector::MusicAssistantServerSelector(MusicAssistantServerInfoFetch fetch, Support::Sleeper& sleeper,
                                                           std::chrono::nanoseconds probeTimeout, QObject* parent)
    : QObject(parent), fetch_(std::move(fetch)), sleeper_(sleeper), probeTimeout_(probeTimeout)
{
}

MusicAssistantServerSelector::~MusicAssistantServerSelector()
{
    // Cancels the detached run so its probes stop; waiters still get the result it settles with.
    if (running_)
        running_->source->cancel();
}

QCoro::Task<MusicAssistantServerSelector::Result> MusicAssistantServerSelector::resolve(
    QList<MusicAssistantServerRanking::Candidate> candidates, Support::CancellationToken cancel)
{
    // 1. Join an equal resolution; this caller's `cancel` does not reach it.
    if (running_ && running_->candidates == candidates) {
        ++joined_;
        const Support::SharedCompletion<Result> shared = running_->result;
        auto joining = shared.wait();
        co_return co_await std::move(joining);
    }
    // 2. Replace another one.
    if (running_)
        running_->source->cancel();
    // 3. The caller's `cancel` cancels the run it starts.
    const QUuid id = QUuid::createUuid();
    const qsizetype candidateCount = candidates.size();
    // Derived from the caller's token, so cancelling that token or this source stops the run.
    auto source = std::make_shared<Support::CancellationSource>(cancel);
    const Support::SharedCompletion<Result> shared;
    running_ = Running{id, candidates, source, shared};
    // Started without awaiting; joiners and this caller all wait on the same completion.
    runInto(std::move(candidates), fetch_, sleeper_, probeTimeout_, source->token(), shared);
    // 4.
    QPointer self(this);
    auto waiting = shared.wait();
    Result result = co_await std::move(waiting);
    // 5.
    if (self && self->running_ && self->running_->id == id)
        self->running_.reset();
    // 6.
    QSet<int> kinds;
    long reachable = 0;
    long mismatch = 0;
    // Only counts are logged, never ids or addresses.
    for (const SelectorOutcome outcome : std::as_const(result.outcomes)) {
        kinds.insert(int(outcome));
        reachable += outcome == SelectorOutcome::reachable ? 1 : 0;
        mismatch += outcome == SelectorOutcome::mismatch ? 1 : 0;
    }
    qCInfo(lcMusicAssistantSelection, "resolved %s: %ld candidates, %ld outcome kinds, reachable %ld, mismatch %ld",
           selectorKindText(result.decision.kind), long(candidateCount), long(kinds.size()), reachable, mismatch);
    // 7.
    co_return result;
}

QCoro::Task<void> MusicAssistantServerSelector::runInto(QList<MusicAssistantServerRanking::Candidate> candidates,
                                                        MusicAssistantServerInfoFetch fetch, Support::Sleeper& sleeper,
                                                        std::chrono::nanoseconds timeout,
                                                        Support::CancellationToken token,
                                                        Support::SharedCompletion<Result> result)
{
    auto running = run(std::move(candidates), std::move(fetch), sleeper, timeout, std::move(token));
    Result value = co_await std::move(running);
    result.resolve(std::move(value));
}

QCoro::Task<MusicAssistantServerSelector::Result> MusicAssistantServerSelector::run(
    QList<MusicAssistantServerRanking::Candidate> candidates, MusicAssistantServerInfoFetch fetch,
    Support::Sleeper& sleeper, std::chrono::nanoseconds timeout, Support::CancellationToken token)
{
    // 1.
    Result result;
    // No candidates decide "none" at once, without probing.
    if (candidates.isEmpty()) {
        result.decision = SelectorDecision::none();
        co_return result;
    }
    // 2. Distinct base URLs in rank order; each candidate's index into them.
    QList<QUrl> urls;
    QHash<QString, qsizetype> urlIndex;
    QList<qsizetype> candidateURL;
    for (const MusicAssistantServerRanking::Candidate& candidate : candidates) {
        // Candidates whose URLs give the same key share one probe; for example, two configurations
        // at one address cost one request.
        const QString key = MusicAssistantServerAddress::urlKey(candidate.server.address.baseURL);
        auto found = urlIndex.constFind(key);
        if (found == urlIndex.constEnd()) {
            found = urlIndex.insert(key, urls.size());
            urls.append(candidate.server.address.baseURL);
        }
        candidateURL.append(*found);
    }
    // 3.
    Support::TaskGroup<SelectorProbed> group(token);
    for (qsizetype index = 0; index < urls.size(); ++index) {
        // Each child copies the fetcher and the URL; the sleeper is captured by reference and must
        // outlive the group.
        group.add([index, url = urls[index], fetch, &sleeper, timeout](Support::CancellationToken child) {
            return selectorProbeChild(index, url, fetch, sleeper, timeout, child);
        });
    }
    // 4.–6. The children never throw; next() throws CancelledError only after the last child
    // was taken, when `token` was cancelled.
    result.decision = SelectorDecision::undecided();
    bool decided = false;
    try {
        for (;;) {
            auto taking = group.next();
            std::optional<Support::FinishedChild<SelectorProbed>> finished = co_await std::move(taking);
            if (!finished)
                break;
            // Results of children still running when the decision was made are taken and discarded
            // so the group drains.
            if (decided)
                continue; // draining the cancelled rest
            // One answer becomes an outcome for every candidate on that URL, judged against each
            // one's own server id, so one can be reachable and another a mismatch.
            for (qsizetype i = 0; i < candidates.size(); ++i) {
                if (candidateURL[i] != finished->value.urlIndex)
                    continue;
                if (const auto outcome = selectorOutcome(candidates[i].server, finished->value.result))
                    result.outcomes.insert(candidates[i].server.id, *outcome);
            }
            // For example, with [A, B], B answering reachable first leaves the decision undecided;
            // A timing out then chooses B and cancels the rest.
            result.decision = MusicAssistantServerRanking::decide(candidates, result.outcomes);
            if (result.decision.kind != SelectorDecision::Kind::undecided) {
                decided = true;
                group.cancel();
            }
        }
    } catch (const Support::CancelledError&) {
    }
    // Without an early decision, decides once more from everything gathered; this can stay
    // undecided when cancelled probes left gaps.
    if (!decided)
        result.decision = MusicAssistantServerRanking::decide(candidates, result.outcomes);
    co_return result;
}

MusicAssistantServerInfoFetch MusicAssistantServerSelector::urlSessionFetcher(std::shared_ptr<MAHTTPTransport> http)
{
    // The closure holds a shared_ptr to the transport, keeping it alive as long as the fetcher
    // exists.
    return [http](const QUrl& url, Support::CancellationToken cancel) {
        return MusicAssistantClient::serverInfo(url, *http, fetchTimeout, std::move(cancel));
    };
}

size_t qHash(const MusicAssistantServerSelector::Result& result, size_t seed)
{
    // Order-independent over the map, as its equality is.
    size_t outcomes = 0;
    // Sums per-entry hashes, so the result is the same for any iteration order of the hash map.
    for (auto it = result.outcomes.constBegin(); it != result.outcomes.constEnd(); ++it)
        outcomes += Support::hashFields(0, it.key(), int(it.value()));
    return Support::hashFields(seed, result.decision, outcomes);
}

} // namespace MusicAssistantKit
