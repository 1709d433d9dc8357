/*
 * Runs one search at a time. beginSearch takes a new generation, clears the per-search tables,
 * queues the well-known host and starts a browse task that feeds announced hosts into
 * queueDiscovered. Each accepted URL becomes a probe keyed by UUID in probeTasks_. probeEnded
 * routes the result either to handleDiscovered, which updates the offers or launches a
 * stored-address check, or to handleStoredCheck, which reports a move. The search goes idle when
 * the last entry leaves probeTasks_, and every task checks its generation and a QPointer before it
 * touches the model.
 */
#include "MusicAssistantKit/Discovery/MusicAssistantDiscoveryModel.h"

#include "MusicAssistantKit/Discovery/MusicAssistantDiscovery.h"
#include "MusicAssistantKit/Discovery/MusicAssistantDiscoveryLog.h"
#include "MusicAssistantKit/Discovery/MusicAssistantServerRanking.h"
#include "MusicAssistantKit/Discovery/MusicAssistantServiceBrowser.h"

#include "Support/CancelledError.h"
#include "Support/Logging.h"

#include <QDebug>

#include <algorithm>

namespace MusicAssistantKit {

namespace {

// Settles a probe's completion however its task ends, so waitForIdle() never hangs on it.
struct DiscoveryProbeDone {
    Support::SharedCompletion<void> done;
    ~DiscoveryProbeDone() { done.resolve(); }
};

} // namespace

MusicAssistantDiscoveryModel::MusicAssistantDiscoveryModel(MusicAssistantServerStore store,
                                                           std::shared_ptr<MusicAssistantServiceBrowser> browser,
                                                           MusicAssistantServerInfoFetch fetch,
                                                           Support::Sleeper& sleeper,
                                                           std::chrono::nanoseconds probeTimeout, QObject* parent)
    : QObject(parent),
      store_(std::move(store)),
      browser_(std::move(browser)),
      fetch_(std::move(fetch)),
      sleeper_(sleeper),
      probeTimeout_(probeTimeout)
{
}

MusicAssistantDiscoveryModel::~MusicAssistantDiscoveryModel()
{
    // Invalidating before cancelling means any browse or probe that resumes because of the cancel
    // sees a stale generation and returns without touching the model.
    generation_.invalidate();
    cancelSearch();
}

void MusicAssistantDiscoveryModel::start()
{
    ++users_;
    // Only the step from zero users to one starts a search; later starts only add to the count.
    if (users_ == 1)
        beginSearch();
}

void MusicAssistantDiscoveryModel::stop()
{
    if (users_ == 0)
        return;
    --users_;
    if (users_ == 0)
        endSearching();
}

void MusicAssistantDiscoveryModel::searchAgain()
{
    // isSearching_ stays true while any probe is pending, so a new search is refused until the
    // current one has settled.
    if (users_ == 0 || isSearching_)
        return;
    cancelSearch();
    beginSearch();
}

void MusicAssistantDiscoveryModel::beginSearch()
{
    // 1.
    const Support::LatestOnly::Ticket ticket = generation_.begin();
    // 2.
    probed_.clear();
    // Clearing every per-search table restarts the counts and offers for the new generation;
    // offersChanged fires only if the offers were not already empty.
    found_.clear();
    setOffers({});
    moveChecked_.clear();
    answered_ = 0;
    moved_ = 0;
    setHasSearched(false);
    // 3.
    qCInfo(lcMusicAssistantDiscovery, "discovery started");
    // 4.
    for (const QString& host : MusicAssistantDiscovery::wellKnownHosts())
        queueDiscovered(MusicAssistantDiscoveredHost{host, std::nullopt});
    // 5.
    browseSource_.emplace(ticket.token);
    // The browse task carries the ticket's generation and a token from a source built on the
    // ticket's token, so cancelSearch can stop it; the well-known host was queued just before and
    // so has order 1.
    browse(QPointer(this), browser_->hosts(), ticket.generation, browseSource_->token());
}

void MusicAssistantDiscoveryModel::endSearching()
{
    // Unlike searchAgain, this leaves the tables and counts in place. The invalidated generation
    // keeps pending tasks from changing them, so clearing the searching flag here is final.
    generation_.invalidate();
    cancelSearch();
    setSearching(false);
    qCInfo(lcMusicAssistantDiscovery, "discovery stopped");
}

void MusicAssistantDiscoveryModel::cancelSearch()
{
    if (browseSource_) {
        browseSource_->cancel();
        browseSource_.reset();
    }
    // Swapping the table out first leaves probeTasks_ empty before any cancel runs, and the loop
    // walks a copy that no cancel can change.
    const QHash<QUuid, PendingProbe> pending = std::exchange(probeTasks_, {});
    for (const PendingProbe& probe : pending)
        probe.source->cancel();
}

void MusicAssistantDiscoveryModel::queueDiscovered(const MusicAssistantDiscoveredHost& host)
{
    const std::optional<QUrl> url = MusicAssistantDiscovery::baseURL(host);
    if (!url)
        return;
    // Deduplicating on the URL key means a host announced under several service types, or
    // announced again later, is probed only once per search.
    const QString key = MusicAssistantServerAddress::urlKey(*url);
    if (probed_.contains(key))
        return;
    probed_.insert(key);
    Purpose purpose;
    purpose.kind = Purpose::Kind::discovered;
    // The order is the set's size after insertion: the first queued URL gets 1, the second gets 2.
    purpose.order = probed_.size();
    launchProbe(*url, std::move(purpose));
}

void MusicAssistantDiscoveryModel::launchProbe(const QUrl& url, Purpose purpose)
{
    const QUuid key = QUuid::createUuid();
    // The flag is set before the probe starts, so isSearching holds from launch until probeEnded
    // empties the table.
    setSearching(true);
    PendingProbe pending{std::make_shared<Support::CancellationSource>(), {}};
    probeTasks_.insert(key, pending);
    probe(QPointer(this), url, std::move(purpose), key, generation_.generation(), fetch_, sleeper_, probeTimeout_,
          pending.source->token(), pending.done);
}

QCoro::Task<void> MusicAssistantDiscoveryModel::browse(QPointer<MusicAssistantDiscoveryModel> self,
                                                       Support::Channel<MusicAssistantDiscoveredHost> channel,
                                                       std::int64_t generation, Support::CancellationToken token)
{
    for (;;) {
        std::optional<MusicAssistantDiscoveredHost> host;
        try {
            auto taking = channel.next(token);
            host = co_await std::move(taking);
        } catch (const Support::CancelledError&) {
            co_return;
        }
        // An empty value, a vanished model or a newer generation ends the loop, and so does a
        // cancel via the catch above; any other host is queued exactly like the well-known host.
        if (!host || !self || self->generation_.generation() != generation)
            co_return;
        self->queueDiscovered(*host);
    }
}

QCoro::Task<void> MusicAssistantDiscoveryModel::probe(QPointer<MusicAssistantDiscoveryModel> self, QUrl url,
                                                      Purpose purpose, QUuid key, std::int64_t generation,
                                                      MusicAssistantServerInfoFetch fetch, Support::Sleeper& sleeper,
                                                      std::chrono::nanoseconds timeout,
                                                      Support::CancellationToken token,
                                                      Support::SharedCompletion<void> done)
{
    // Declared first, so it is destroyed last: the completion resolves after probeEnded has run,
    // or on any early return.
    const DiscoveryProbeDone settles{std::move(done)};
    auto running = MusicAssistantProbe::run(url, std::move(fetch), sleeper, timeout, token);
    const MusicAssistantProbe::Result result = co_await std::move(running);
    if (!self || self->generation_.generation() != generation || token.isCancelled())
        co_return;
    std::optional<MAServerInfo> answer;
    // failed, timedOut and cancelled all become no answer.
    if (result.kind == MusicAssistantProbe::Result::Kind::info)
        answer = result.info;
    self->probeEnded(key, answer, url, purpose);
}

void MusicAssistantDiscoveryModel::probeEnded(const QUuid& key, const std::optional<MAServerInfo>& answer,
                                              const QUrl& url, const Purpose& purpose)
{
    // handleStoredCheck may emit configuredServerMoved, and a directly connected receiver may
    // delete the model, so self is checked before any member is touched afterwards.
    QPointer self(this);
    // The entry is removed before the handlers run, so a stored check they launch keeps the table
    // non-empty and the search going.
    probeTasks_.remove(key);
    if (purpose.kind == Purpose::Kind::discovered) {
        if (answer)
            handleDiscovered(*answer, url, purpose.order);
    } else {
        handleStoredCheck(answer, purpose);
    }
    // The moved report runs foreign code.
    if (!self || !probeTasks_.isEmpty())
        return;
    setSearching(false);
    setHasSearched(true);
    qCInfo(lcMusicAssistantDiscovery, "idle: %ld probed, %ld answered, %ld offered, %ld moved", long(probed_.size()),
           long(answered_), long(offers_.size()), long(moved_));
}

void MusicAssistantDiscoveryModel::handleDiscovered(const MAServerInfo& answer, const QUrl& url, qsizetype order)
{
    // 2.
    ++answered_;
    // The store is read again for each answer, so configurations added during the search are taken
    // into account.
    const QList<MusicAssistantServerConfiguration> configurations = store_.load();
    // 3.
    for (const MusicAssistantServerConfiguration& configuration : configurations) {
        // A server that is already configured at this exact URL is neither offered nor checked for
        // a move.
        if (MusicAssistantServerAddress::sameURL(configuration.address.baseURL, url))
            return;
    }
    // 4.
    QList<const MusicAssistantServerConfiguration*> matching;
    for (const MusicAssistantServerConfiguration& configuration : configurations) {
        if (configuration.address.serverID && *configuration.address.serverID == answer.serverID)
            matching.append(&configuration);
    }
    // 5.
    if (matching.isEmpty()) {
        MusicAssistantDiscoveredServer offer{answer.serverID, url, answer.name};
        // The same server id answering at several URLs is offered once, under the URL queued
        // earliest: answers at order 3 and then at order 1 keep the one at 1.
        auto same = std::find_if(found_.begin(), found_.end(),
                                 [&answer](const Found& found) { return found.server.id == answer.serverID; });
        if (same == found_.end())
            found_.append(Found{order, std::move(offer)});
        else if (order < same->order)
            *same = Found{order, std::move(offer)};
        refreshOffers();
        return;
    }
    // 6.
    if (matching.size() == 1) {
        const MusicAssistantServerConfiguration& configuration = *matching.front();
        const QUrl& stored = configuration.address.baseURL;
        // Only plain-http stored addresses that isTailscale does not flag are checked, and each
        // configuration at most once per search, however many URLs answer with its id.
        if (stored.scheme().toLower() != u"http" || MusicAssistantServerRanking::isTailscale(stored)
            || moveChecked_.contains(configuration.id))
            return;
        moveChecked_.insert(configuration.id);
        Purpose check;
        check.kind = Purpose::Kind::storedCheck;
        check.configurationID = configuration.id;
        check.serverID = answer.serverID;
        check.newURL = url;
        // The check bypasses the probed_ dedupe, so its URL may also be probed by discovery.
        launchProbe(stored, std::move(check));
    }
    // 7. Several configurations carry the id: ambiguous, nothing.
}

void MusicAssistantDiscoveryModel::handleStoredCheck(const std::optional<MAServerInfo>& answer, const Purpose& purpose)
{
    // A stored address that still answers with the same id means nothing moved; silence, a
    // failure, a timeout or a different id all count as moved.
    if (answer && answer->serverID == purpose.serverID)
        return;
    ++moved_;
    Q_EMIT configuredServerMoved(purpose.configurationID, purpose.serverID, purpose.newURL);
}

void MusicAssistantDiscoveryModel::refreshOffers()
{
    const QList<MusicAssistantServerConfiguration> configurations = store_.load();
    QList<Found> sorted = found_;
    std::stable_sort(sorted.begin(), sorted.end(), [](const Found& a, const Found& b) { return a.order < b.order; });
    QList<MusicAssistantDiscoveredServer> offers;
    for (const Found& found : sorted) {
        const bool configured = std::any_of(
            configurations.begin(), configurations.end(), [&found](const MusicAssistantServerConfiguration& configuration) {
                // Either test hides the offer, so a configuration with the same id but another URL
                // hides it too.
                return (configuration.address.serverID && *configuration.address.serverID == found.server.id)
                       || MusicAssistantServerAddress::sameURL(configuration.address.baseURL, found.server.url);
            });
        if (!configured)
            offers.append(found.server);
    }
    setOffers(std::move(offers));
}

QCoro::Task<void> MusicAssistantDiscoveryModel::waitForIdle()
{
    QPointer self(this);
    // The loop waits on one pending probe at a time and then checks the table again, since probes
    // launched in the meantime, such as stored checks, must also end.
    while (self && !self->probeTasks_.isEmpty()) {
        // The completion is copied out before awaiting, because its table entry is removed before
        // it resolves.
        const Support::SharedCompletion<void> done = self->probeTasks_.begin()->done;
        auto waiting = done.wait();
        co_await std::move(waiting);
    }
}

void MusicAssistantDiscoveryModel::setOffers(QList<MusicAssistantDiscoveredServer> offers)
{
    if (offers == offers_)
        return;
    offers_ = std::move(offers);
    Q_EMIT offersChanged();
}

void MusicAssistantDiscoveryModel::setSearching(bool value)
{
    if (value == isSearching_)
        return;
    isSearching_ = value;
    Q_EMIT isSearchingChanged();
}

void MusicAssistantDiscoveryModel::setHasSearched(bool value)
{
    if (value == hasSearched_)
        return;
    hasSearched_ = value;
    Q_EMIT hasSearchedChanged();
}

QDebug operator<<(QDebug debug, const MusicAssistantDiscoveryModel&)
{
    QDebugStateSaver saver(debug);
    debug.noquote().nospace() << "MusicAssistantDiscoveryModel(" << Support::Redacted::text() << ')';
    return debug;
}

} // namespace MusicAssistantKit
