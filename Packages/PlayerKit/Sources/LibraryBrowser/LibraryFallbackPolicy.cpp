/*
 * Implements the fallback state machine. handle() sends each event to one handler, which updates
 * preferred_, active_, reason_ and the per-source health records, and appends effects to one list
 * in the order the owner must carry them out. A failure or unconfigured result on the active
 * source passes through probeResult() into advance(), which probes the next usable candidate. A
 * reachable result goes through reachable(), which switches sources and re-plans the timers.
 * Settings changes and retry requests first record an unconfigured active source; then
 * probeAhead() probes or schedules every idle candidate ranked above the active one.
 */
#include "LibraryBrowser/LibraryFallbackPolicy.h"

#include <QSet>

#include <limits>
#include <stdexcept>

namespace LibraryBrowser {

namespace {

// Message of the notConfigured outcome that recordActiveNotConfigured() feeds through
// probeResult(); it is built once and shared.
const QString& fallbackPolicyNotSetUpText()
{
    static const QString text = QStringLiteral("The music source isn't set up.");
    return text;
}

} // namespace

// active_(preferred_) reads the moved-in preferred_, which works only because preferred_ is
// declared before active_.
LibraryFallbackPolicy::LibraryFallbackPolicy(QStringList order, QString preferred, RetrySchedule schedule)
    : order_(std::move(order)), schedule_(std::move(schedule)), preferred_(std::move(preferred)),
      active_(preferred_)
{
    if (order_.isEmpty())
        throw std::invalid_argument("fallback policy: no sources");
    // A set of the ids is smaller than the list when any id repeats: [a,b,a] gives 2 against 3.
    if (QSet<QString>(order_.begin(), order_.end()).size() != order_.size())
        throw std::invalid_argument("fallback policy: a source id appears twice");
    if (!order_.contains(preferred_))
        throw std::invalid_argument("fallback policy: the preferred source is not among the sources");
    // One default record per id sets up the rule that health_ holds exactly the ids of order_, so
    // the later health_[s] lookups never insert.
    for (const QString& id : std::as_const(order_))
        health_.insert(id, SourceHealth{});
}

QStringList LibraryFallbackPolicy::candidates() const
{
    QStringList result;
    result.reserve(order_.size());
    result.append(preferred_);
    for (const QString& id : order_)
        if (id != preferred_)
            result.append(id);
    return result;
}

// Returns the id's index in candidates() without building the list: order [a,b,c] with preferred b
// gives b 0, a 1, c 2. An id not in order_ ranks last at the maximum, so isAhead() is false for
// it.
qsizetype LibraryFallbackPolicy::rank(const QString& id) const
{
    if (id == preferred_)
        return 0;
    qsizetype rank = 1;
    for (const QString& other : order_) {
        if (other == preferred_)
            continue;
        if (other == id)
            return rank;
        ++rank;
    }
    return std::numeric_limits<qsizetype>::max();
}

bool LibraryFallbackPolicy::isAhead(const QString& id) const
{
    return rank(id) < rank(active_);
}

// Only a source whose last probe ended less than minimumSpacing ago counts; a source never probed
// does not.
bool LibraryFallbackPolicy::recentlyProbed(const SourceHealth& health, Duration now) const
{
    return health.lastProbeEnded && now - *health.lastProbeEnded < schedule_.minimumSpacing;
}

// The pointer stays valid only while health_ is not resized; the handlers never insert, since
// every id of order_ already has a record.
SourceHealth* LibraryFallbackPolicy::find(const QString& id)
{
    const auto it = health_.find(id);
    return it == health_.end() ? nullptr : &*it;
}

std::vector<LibraryFallbackPolicy::Effect> LibraryFallbackPolicy::handle(const Event& event,
                                                                         const Configured& configured,
                                                                         Duration now)
{
    Effects out;
    switch (event.kind) {
    case Event::Kind::start: start(configured, out); break;
    case Event::Kind::userSelected: userSelected(event.id, out); break;
    case Event::Kind::failureReported: failureReported(event.id, configured, now, out); break;
    case Event::Kind::probeResult: probeResult(event.id, event.outcome, configured, now, out); break;
    // Only clears the probing flag and emits nothing; a later event may probe the source again.
    case Event::Kind::probeAborted:
        if (SourceHealth* health = find(event.id))
            health->isProbing = false;
        break;
    case Event::Kind::probeDue: probeDue(event.id, configured, out); break;
    case Event::Kind::configuredChanged: configuredChanged(configured, now, out); break;
    case Event::Kind::retryRequested: retryRequested(configured, now, out); break;
    }
    return out;
}

// Picks the first configured candidate; with none configured, active_ stays the preferred id.
// Starting on the preferred source emits nothing. Only a start on another source records
// notConfigured as the reason and activates that source as a fallback.
void LibraryFallbackPolicy::start(const Configured& configured, Effects& out)
{
    QString chosen = preferred_;
    for (const QString& id : candidates()) {
        if (configured(id)) {
            chosen = id;
            break;
        }
    }
    active_ = chosen;
    if (chosen == preferred_) {
        reason_.reset();
        return;
    }
    reason_ = FallbackReason::notConfigured();
    out.push_back(Effect::activate(chosen, ActivationKind::fallback));
}

void LibraryFallbackPolicy::userSelected(const QString& id, Effects& out)
{
    // An unknown id changes nothing. Otherwise every timer is cancelled and every record is reset,
    // including isProbing, so a probe still running afterwards has its result accepted only if its
    // source is the active one.
    if (!order_.contains(id))
        return;
    for (const QString& s : std::as_const(order_)) {
        SourceHealth& health = health_[s];
        if (health.hasTimer)
            out.push_back(Effect::cancelSchedule(s));
        health = SourceHealth{};
    }
    preferred_ = id;
    active_ = id;
    reason_.reset();
    out.push_back(Effect::activate(id, ActivationKind::user));
}

void LibraryFallbackPolicy::failureReported(const QString& id, const Configured& configured, Duration now,
                                            Effects& out)
{
    // Acts only for the active source while it is configured and idle, so repeated failures during
    // one probe or timer add nothing.
    SourceHealth* health = find(id);
    if (!health || id != active_)
        return;
    if (!configured(id) || !health->isIdle())
        return;
    // Too soon after the last probe, a timer covers the rest of the spacing: with a 30 s spacing
    // and a probe that ended 10 s ago, the timer is scheduled after 20 s.
    if (recentlyProbed(*health, now)) {
        health->hasTimer = true;
        out.push_back(Effect::schedule(id, schedule_.minimumSpacing - (now - *health->lastProbeEnded)));
    } else {
        health->isProbing = true;
        out.push_back(Effect::probe(id));
    }
}

void LibraryFallbackPolicy::probeResult(const QString& id, const SourceProbeOutcome& outcome,
                                        const Configured& configured, Duration now, Effects& out)
{
    SourceHealth* health = find(id);
    // A result counts only when its source was being probed or is the active one; late results for
    // other sources are dropped.
    if (!health || (!health->isProbing && id != active_))
        return;
    // Outcome and end time are stored for every kind, so recentlyProbed() spaces probes after
    // failures too.
    health->outcome = outcome;
    health->lastProbeEnded = now;
    health->isProbing = false;
    switch (outcome.kind) {
    case SourceProbeOutcome::Kind::reachable:
        health->failures = 0;
        reachable(id, configured, out);
        return;
    case SourceProbeOutcome::Kind::unreachable:
        ++health->failures;
        if (id == preferred_)
            reason_ = FallbackReason::unreachable(outcome.message);
        break;
    case SourceProbeOutcome::Kind::notConfigured:
        // Resetting the count matters because an unconfigured source gets no back-off timer below;
        // it waits for a settings change instead.
        health->failures = 0;
        if (id == preferred_)
            reason_ = FallbackReason::notConfigured();
        break;
    }
    // A failure of the active source, or of one ranked below it, moves on down the candidates. A
    // failure of a source ranked above the active one instead gets a back-off timer based on its
    // failure count, and only when it is unreachable.
    if (id == active_ || rank(active_) < rank(id)) {
        advance(id, configured, now, out);
        return;
    }
    if (outcome.kind == SourceProbeOutcome::Kind::unreachable && !health->hasTimer) {
        health->hasTimer = true;
        out.push_back(Effect::schedule(id, schedule_.delay(health->failures)));
    }
}

void LibraryFallbackPolicy::probeDue(const QString& id, const Configured& configured, Effects& out)
{
    SourceHealth* health = find(id);
    if (!health)
        return;
    // hasTimer is cleared first, since this event ends the timer. The active source probes only if
    // it really had a timer, so an expiry after its timer was cancelled does nothing. A source
    // ahead of the active one probes on any expiry.
    const bool hadTimer = health->hasTimer;
    health->hasTimer = false;
    if ((isAhead(id) || (id == active_ && hadTimer)) && configured(id) && !health->isProbing) {
        health->isProbing = true;
        out.push_back(Effect::probe(id));
    }
}

// Runs an unconfigured active source through probeResult() as if a probe had reported it. That
// records the reason when the source is preferred, and advances to the next usable candidate.
void LibraryFallbackPolicy::recordActiveNotConfigured(const Configured& configured, Duration now, Effects& out)
{
    if (!configured(active_))
        probeResult(active_, SourceProbeOutcome::notConfigured(fallbackPolicyNotSetUpText()), configured, now,
                    out);
}

void LibraryFallbackPolicy::configuredChanged(const Configured& configured, Duration now, Effects& out)
{
    for (const QString& s : std::as_const(order_)) {
        SourceHealth& health = health_[s];
        // Timers of sources that are still configured are kept and run on.
        if (health.hasTimer && !configured(s)) {
            health.hasTimer = false;
            out.push_back(Effect::cancelSchedule(s));
        }
    }
    recordActiveNotConfigured(configured, now, out);
    probeAhead(configured, now, out);
}

void LibraryFallbackPolicy::retryRequested(const Configured& configured, Duration now, Effects& out)
{
    for (const QString& s : std::as_const(order_)) {
        SourceHealth& health = health_[s];
        // Clearing failures makes each later back-off delay start again from zero failures.
        health.failures = 0;
        if (health.hasTimer) {
            health.hasTimer = false;
            out.push_back(Effect::cancelSchedule(s));
        }
    }
    recordActiveNotConfigured(configured, now, out);
    probeAhead(configured, now, out);
}

void LibraryFallbackPolicy::reachable(const QString& id, const Configured& configured, Effects& out)
{
    // Already active: there is nothing to switch, and only the preferred source clears the reason.
    if (id == active_) {
        if (id == preferred_)
            reason_.reset();
        return;
    }
    // The kind is decided before active_ changes. Effects come out as cancels first, then timers,
    // then the activation last.
    const ActivationKind kind = id == preferred_ ? ActivationKind::restore : ActivationKind::fallback;
    active_ = id;
    if (id == preferred_)
        reason_.reset();
    const QStringList ranked = candidates();
    for (const QString& c : ranked) {
        SourceHealth& health = health_[c];
        // Cancels the timers of sources no longer ahead of the new active one, including the new
        // active source itself.
        if (health.hasTimer && !isAhead(c)) {
            health.hasTimer = false;
            out.push_back(Effect::cancelSchedule(c));
        }
    }
    for (const QString& c : ranked) {
        SourceHealth* health = find(c);
        // Every configured, idle source now ahead gets a timer delayed by its own failure count.
        if (health && isAhead(c) && configured(c) && health->isIdle()) {
            health->hasTimer = true;
            out.push_back(Effect::schedule(c, schedule_.delay(health->failures)));
        }
    }
    out.push_back(Effect::activate(id, kind));
}

void LibraryFallbackPolicy::advance(const QString& from, const Configured& configured, Duration now,
                                    Effects& out)
{
    const QStringList ranked = candidates();
    // Starts just after `from`; an id not among the candidates gives indexOf -1, so i starts at 0
    // and the loop never runs. With candidates [b,a,c] and from b, it tries a, then c, and probes
    // only the first usable one. If none is usable, nothing is emitted and the active source
    // stays.
    for (qsizetype i = ranked.indexOf(from) + 1; i > 0 && i < ranked.size(); ++i) {
        const QString& c = ranked[i];
        SourceHealth* health = find(c);
        if (health && configured(c) && !health->isProbing && !recentlyProbed(*health, now)) {
            health->isProbing = true;
            out.push_back(Effect::probe(c));
            return;
        }
    }
}

void LibraryFallbackPolicy::probeAhead(const Configured& configured, Duration now, Effects& out)
{
    // Unlike advance(), this emits for every qualifying source ahead of the active one. Each one
    // probes now, or, if probed too recently, gets a timer for the rest of the spacing.
    for (const QString& c : candidates()) {
        SourceHealth* health = find(c);
        if (!health || !isAhead(c) || !configured(c) || !health->isIdle())
            continue;
        if (recentlyProbed(*health, now)) {
            health->hasTimer = true;
            out.push_back(Effect::schedule(c, schedule_.minimumSpacing - (now - *health->lastProbeEnded)));
        } else {
            health->isProbing = true;
            out.push_back(Effect::probe(c));
        }
    }
}

size_t qHash(const LibraryFallbackPolicy& policy, size_t seed)
{
    seed = Support::hashFields(seed, policy.order(), policy.schedule(), policy.preferred(), policy.active(),
                               policy.reason());
    // Records are hashed in the order of order_ rather than QHash iteration order, which is
    // unspecified, so equal policies hash equal.
    for (const QString& id : policy.order())
        seed = Support::hashCombine(seed, qHash(policy.health().value(id)));
    return seed;
}

} // namespace LibraryBrowser
