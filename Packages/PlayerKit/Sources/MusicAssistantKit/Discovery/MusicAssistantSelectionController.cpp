/*
 * Keeps the choice of which configured server is in use and re-makes it when something changes.
 * Network changes reach it through follow(); edits, wakes and dropped connections reach it through
 * the public entry points. Each marks the decision stale and calls schedule(), whose pending()
 * task waits for a debounce or the next event-loop turn and then calls resolveNow(). resolveNow()
 * loads the store, reads the SSID when Wi-Fi access is authorized, ranks the candidates, awaits
 * the selector and passes any decided result to apply(), which updates the properties, the shared
 * active-server holder and the changed signal. holdDerived_ and the published* fields keep
 * isResolving and statusText from flickering while a result is applied.
 */
#include "MusicAssistantKit/Discovery/MusicAssistantSelectionController.h"

#include "MusicAssistantKit/Discovery/MusicAssistantSelectionLog.h"
#include "MusicAssistantKit/Discovery/MusicAssistantServerSelector.h"
#include "MusicAssistantKit/Discovery/NetworkChangeSource.h"
#include "MusicAssistantKit/Discovery/WiFiNetworkProvider.h"
#include "MusicAssistantKit/Settings/MusicAssistantActiveServer.h"

#include "Support/CancelledError.h"
#include "Support/Completion.h"
#include "Support/Sleeper.h"

#include <QMetaObject>

namespace MusicAssistantKit {

namespace {

using SelectionDecision = MusicAssistantServerRanking::Decision;

// Settles the scheduled task's completion however it ends.
struct SelectionPendingDone {
    Support::SharedCompletion<void> done;
    // Runs whenever the coroutine frame of pending() is destroyed, including its early returns on
    // cancellation, so a waitForPending() caller is always released.
    ~SelectionPendingDone() { done.resolve(); }
};

// Reduces a candidate to its server; no candidate gives none.
std::optional<MusicAssistantServerConfiguration> selectionServerOf(const std::optional<MusicAssistantServerRanking::Candidate>& candidate)
{
    if (!candidate)
        return std::nullopt;
    return candidate->server;
}

// Whether the server in use changed: ids, base URLs or server ids; names and networks do not count.
bool selectionServerChanged(const std::optional<MusicAssistantServerConfiguration>& previous,
                            const std::optional<MusicAssistantServerConfiguration>& next)
{
    // Both none is no change; exactly one none is a change. For example, the same id and base URL
    // with a new server id counts as a change.
    if (!previous && !next)
        return false;
    if (!previous || !next)
        return true;
    return previous->id != next->id
           || !MusicAssistantServerAddress::sameURL(previous->address.baseURL, next->address.baseURL)
           || previous->address.serverID != next->address.serverID;
}

// The list with every name blanked: what a rename leaves the same.
QList<MusicAssistantServerConfiguration> selectionWithoutNames(QList<MusicAssistantServerConfiguration> list)
{
    // Clearing only the names makes two lists compare equal exactly when they differ by nothing
    // but names, which serversEdited() treats as a rename.
    for (MusicAssistantServerConfiguration& configuration : list)
        configuration.name.clear();
    return list;
}

} // namespace

MusicAssistantSelectionController::MusicAssistantSelectionController(
    MusicAssistantServerStore store, std::shared_ptr<MusicAssistantActiveServer> active,
    MusicAssistantServerSelector& selector, WiFiNetworkProvider& wifi, NetworkChangeSource& network,
    Support::Sleeper& sleeper, std::chrono::nanoseconds debounce, QObject* parent)
    : QObject(parent),
      reasonText_(MusicAssistantServerRanking::notCheckedText()),
      store_(std::move(store)),
      active_(std::move(active)),
      selector_(selector),
      wifi_(wifi),
      network_(network),
      sleeper_(sleeper),
      debounce_(debounce)
{
}

MusicAssistantSelectionController::~MusicAssistantSelectionController()
{
    // Cancels the follower and any pending task before the object goes away; both also hold the
    // controller by QPointer and stop once it is gone.
    stop();
}

void MusicAssistantSelectionController::start()
{
    // A second start() while a follower runs does nothing, so only one loop feeds
    // networkChanged().
    if (changesSource_)
        return;
    changesSource_.emplace();
    // The follower is started and not awaited; its token belongs to changesSource_, so stop() or a
    // restart ends it.
    follow(QPointer(this), network_.changes(), changesSource_->token());
}

void MusicAssistantSelectionController::stop()
{
    if (changesSource_) {
        // Cancelling before reset ends the waiting follower with CancelledError, which makes
        // follow() return.
        changesSource_->cancel();
        changesSource_.reset();
    }
    // A cancelled pending task still settles its completion, so waitForPending() callers return.
    if (pendingSource_) {
        pendingSource_->cancel();
        pendingSource_.reset();
    }
}

QCoro::Task<std::optional<MusicAssistantServerConfiguration>> MusicAssistantSelectionController::currentOrResolve()
{
    // The cached answer is used only while the decision is valid and a server was chosen; a valid
    // "none" decision probes again.
    if (isValid_ && current_)
        co_return current_->server;
    auto resolving = resolveNow();
    co_return co_await std::move(resolving);
}

QCoro::Task<std::optional<MusicAssistantServerConfiguration>> MusicAssistantSelectionController::resolveNow()
{
    // The guard shows whether the controller was destroyed while the selector was awaited.
    QPointer self(this);
    // 1.–4.
    hasResolvedOnce_ = true;
    ++resolutionCount_;
    const QList<MusicAssistantServerConfiguration> list = store_.load();
    // The snapshot gives the server count for the library label and is the list that
    // serversEdited() compares against to spot a pure rename.
    resolvedServers_ = list;
    std::optional<QString> ssid;
    // Without authorization the SSID stays none, and every verified server is ranked by list
    // order.
    if (wifi_.authorization() == WiFiAuthorization::authorized)
        ssid = wifi_.currentSSID();
    QList<Candidate> candidates = MusicAssistantServerRanking::candidates(list, ssid);
    // Taken before the candidates are moved into the selector; apply() uses it to pick between the
    // two "none" texts.
    const bool hasCandidates = !candidates.isEmpty();
    // 5.
    setResolving(resolving_ + 1);
    auto resolving = selector_.resolve(std::move(candidates));
    const MusicAssistantServerSelector::Result result = co_await std::move(resolving);
    if (!self)
        co_return std::nullopt;
    // isResolving and statusText are published once, with the applied result, not in between.
    holdDerived_ = true;
    --resolving_;
    // 6.
    if (result.decision.kind != SelectionDecision::Kind::undecided)
        apply(result.decision, result.outcomes, hasCandidates);
    // 7. (onChange may have ended the controller)
    if (!self)
        co_return std::nullopt;
    // Publishes once whether or not apply() ran, so an undecided result still releases
    // isResolving.
    holdDerived_ = false;
    publishDerived();
    // Answers the server now in use, which is the previous one when the result was undecided.
    co_return selectionServerOf(current_);
}

void MusicAssistantSelectionController::apply(const MusicAssistantServerRanking::Decision& decision,
                                              const Outcomes& outcomes, bool hasCandidates)
{
    // 1.–2.
    const std::optional<MusicAssistantServerConfiguration> previous = selectionServerOf(current_);
    // A "none" decision clears the current candidate as well.
    const std::optional<Candidate> chosen = decision.kind == SelectionDecision::Kind::chosen ? decision.candidate : std::nullopt;
    const std::optional<MusicAssistantServerConfiguration> next = selectionServerOf(chosen);
    setCurrent(chosen);
    // 3.
    const bool firstDecision = !hasDecision_;
    hasDecision_ = true;
    // hasDecision_ never turns false again, so this signal fires at most once per controller.
    if (firstDecision)
        Q_EMIT hasDecisionChanged();
    // 4.–6.
    setLastOutcomes(outcomes);
    setReasonText(MusicAssistantServerRanking::reason(decision, hasCandidates).value_or(QString()));
    // Counts servers from the resolved snapshot; with one configured server the label is none
    // whatever its name.
    setLibraryName(MusicAssistantServerRanking::libraryLabel(next, resolvedServers_ ? resolvedServers_->size() : 0));
    // 7.–8.
    isValid_ = true;
    // The shared holder is set even when next is none, so its users also learn that no server is
    // in use.
    active_->set(next);
    // 9.
    relabel(store_.load());
    // 10.–12. Observers see the whole decision before the owner hears of the change.
    holdDerived_ = false;
    publishDerived();
    const bool changed = selectionServerChanged(previous, next);
    qCInfo(lcMusicAssistantSelection, "decision %s, changed %s", next ? "chosen" : "none", changed ? "true" : "false");
    // A rename or a change of basis alone does not emit changed.
    if (!changed)
        return;
    Q_EMIT this->changed(previous, next);
}

void MusicAssistantSelectionController::relabel(const QList<MusicAssistantServerConfiguration>& list)
{
    if (!current_)
        return;
    // Looks the current server up by id only; URL and server id are checked below.
    const MusicAssistantServerConfiguration* found = nullptr;
    for (const MusicAssistantServerConfiguration& configuration : list) {
        if (configuration.id == current_->server.id) {
            found = &configuration;
            break;
        }
    }
    // Relabels only when the same server, with the same base URL and server id, differs in some
    // other field; an address change needs a new resolution.
    if (!found || !MusicAssistantServerAddress::sameURL(found->address.baseURL, current_->server.address.baseURL)
        || found->address.serverID != current_->server.address.serverID || *found == current_->server)
        return;
    // The basis is kept, so a rename does not alter why the server was chosen.
    const Candidate renamed{*found, current_->basis};
    setCurrent(renamed);
    setReasonText(MusicAssistantServerRanking::reason(renamed));
    // Applies the same rule as libraryLabel(), with the count taken from the list just loaded.
    if (list.size() == 1 || MusicAssistantServerConfiguration::isGenericName(found->name))
        setLibraryName(std::nullopt);
    else
        setLibraryName(found->name.trimmed());
    active_->set(*found);
}

void MusicAssistantSelectionController::serversEdited()
{
    const QList<MusicAssistantServerConfiguration> list = store_.load();
    // A rename is only recognised after a first resolution; for example, renaming the chosen
    // server relabels it, while a changed URL or an added server resolves again.
    if (hasResolvedOnce_ && resolvedServers_ && selectionWithoutNames(list) == selectionWithoutNames(*resolvedServers_)) {
        resolvedServers_ = list;
        relabel(list);
        return;
    }
    // Before the first resolution it only marks the decision stale; the next currentOrResolve()
    // resolves anyway.
    isValid_ = false;
    if (hasResolvedOnce_)
        schedule(std::nullopt);
}

void MusicAssistantSelectionController::serversChanged()
{
    isValid_ = false;
    if (hasResolvedOnce_)
        schedule(std::nullopt);
}

void MusicAssistantSelectionController::activeServerDropped()
{
    isValid_ = false;
    // Unlike the other triggers, this one schedules even before the first resolution.
    schedule(std::nullopt);
}

void MusicAssistantSelectionController::networkChanged()
{
    // Counted even when no resolution follows, before the first one.
    ++networkChangesSeen_;
    isValid_ = false;
    if (hasResolvedOnce_)
        schedule(debounce_);
}

QCoro::Task<void> MusicAssistantSelectionController::waitForPending()
{
    // With nothing ever scheduled it returns immediately.
    if (!pendingDone_)
        co_return;
    // Copied so a later schedule replacing pendingDone_ does not affect this wait: it waits for
    // the task that was pending when it was called.
    const Support::SharedCompletion<void> done = *pendingDone_;
    auto waiting = done.wait();
    co_await std::move(waiting);
}

void MusicAssistantSelectionController::schedule(std::optional<std::chrono::nanoseconds> after)
{
    // The replaced task's wait throws or sees the cancelled token, and it returns without
    // resolving.
    if (pendingSource_)
        pendingSource_->cancel();
    pendingSource_.emplace();
    // Each task gets its own completion; the replaced one settles when its coroutine ends.
    pendingDone_.emplace();
    pending(QPointer(this), after, sleeper_, pendingSource_->token(), *pendingDone_);
}

QCoro::Task<void> MusicAssistantSelectionController::follow(QPointer<MusicAssistantSelectionController> self,
                                                            Support::Channel<std::monostate> changes,
                                                            Support::CancellationToken token)
{
    // Ends on cancellation, on a closed channel (no value) or when the controller is gone.
    for (;;) {
        std::optional<std::monostate> change;
        try {
            auto taking = changes.next(token);
            change = co_await std::move(taking);
        } catch (const Support::CancelledError&) {
            co_return;
        }
        if (!change || !self)
            co_return;
        self->networkChanged();
    }
}

QCoro::Task<void> MusicAssistantSelectionController::pending(QPointer<MusicAssistantSelectionController> self,
                                                             std::optional<std::chrono::nanoseconds> after,
                                                             Support::Sleeper& sleeper,
                                                             Support::CancellationToken token,
                                                             Support::SharedCompletion<void> done)
{
    // Owning the completion in a local guarantees it settles on every way out of this coroutine.
    const SelectionPendingDone settles{std::move(done)};
    try {
        if (after) {
            auto sleeping = sleeper.sleep(*after, token);
            co_await std::move(sleeping);
        } else {
            // The next turn of the event loop: the caller's own work finishes first.
            Support::Completion<void> turn;
            QMetaObject::invokeMethod(self.data(), [turn] { turn.resolve(); }, Qt::QueuedConnection);
            auto waiting = turn.wait(token);
            co_await std::move(waiting);
        }
    } catch (...) {
        co_return; // cancelled by a newer schedule or stop(), or the controller went
    }
    // Covers a cancellation or destruction that came after the wait had finished but before this
    // point.
    if (token.isCancelled() || !self)
        co_return;
    // Awaited so the completion settles only after the resolution has finished.
    auto resolving = self->resolveNow();
    co_await std::move(resolving);
}

std::optional<QString> MusicAssistantSelectionController::statusText() const
{
    // Once any decision exists the reason wins, so later resolutions do not show the checking text
    // again.
    if (hasDecision_)
        return reasonText_;
    if (resolving_ > 0)
        return MusicAssistantServerRanking::checkingText();
    return std::nullopt;
}

void MusicAssistantSelectionController::setCurrent(std::optional<Candidate> value)
{
    // Equal values emit nothing, so repeated decisions for the same server stay silent.
    if (value == current_)
        return;
    current_ = std::move(value);
    Q_EMIT currentChanged();
}

void MusicAssistantSelectionController::setReasonText(QString value)
{
    if (value == reasonText_)
        return;
    reasonText_ = std::move(value);
    Q_EMIT reasonTextChanged();
    // statusText returns the reason once decided, so the derived value may have changed too.
    publishDerived();
}

void MusicAssistantSelectionController::setLibraryName(std::optional<QString> value)
{
    if (value == libraryName_)
        return;
    libraryName_ = std::move(value);
    Q_EMIT libraryNameChanged();
}

void MusicAssistantSelectionController::setLastOutcomes(Outcomes value)
{
    if (value == lastOutcomes_)
        return;
    lastOutcomes_ = std::move(value);
    Q_EMIT lastOutcomesChanged();
}

void MusicAssistantSelectionController::setResolving(int value)
{
    // No equality check here; publishDerived() compares against what was last emitted.
    resolving_ = value;
    publishDerived();
}

void MusicAssistantSelectionController::publishDerived()
{
    // While held, the published* fields keep their old values, so the next publish compares
    // against what observers last saw.
    if (holdDerived_)
        return;
    const bool resolving = resolving_ > 0;
    if (resolving != publishedResolving_) {
        publishedResolving_ = resolving;
        Q_EMIT isResolvingChanged();
    }
    std::optional<QString> status = statusText();
    if (status != publishedStatus_) {
        publishedStatus_ = std::move(status);
        Q_EMIT statusTextChanged();
    }
}

} // namespace MusicAssistantKit
