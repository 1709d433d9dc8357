/*
 * Keeps the library on a usable source by feeding events to a LibraryFallbackPolicy and carrying
 * out the effects it returns. Every event passes through handle, which runs the policy with a
 * configured check and the uptime, emits policyChanged and, only when it differs, statusChanged,
 * and then applies the effects in order. An effect activates a source on LibrarySourceController,
 * starts a probe, or schedules or cancels a per-source timer. Probes and timers report back
 * through probeEnded and timerFired, which raise new events, and a per-source serial makes the
 * result of a replaced probe be ignored. Backend failures arrive through the onBackendFailure
 * callback set in the constructor.
 */
#include "LibraryBrowser/LibraryFallbackController.h"

#include "LibraryBrowser/LibrarySourceController.h"
#include "Support/Logging.h"
#include "Support/Sleeper.h"
#include "Support/ThreadAnchor.h"

namespace LibraryBrowser {

TAVLEN_LOGGING_CATEGORY(lcLibraryFallback, "LibraryFallback")

using MusicBackendKit::MusicBackendError;
using Event = LibraryFallbackPolicy::Event;
using Effect = LibraryFallbackPolicy::Effect;
using ActivationKind = LibraryFallbackPolicy::ActivationKind;

namespace {

// The policy's order is the order in which the source controller lists its sources.
QStringList fallbackControllerOrder(const LibrarySourceController& sources)
{
    QStringList ids;
    for (const LibrarySource& source : sources.sources())
        ids.append(source.id);
    return ids;
}

// The browser model's phases in declaration order: connect first, then browse.
bool fallbackControllerIsConnectPhase(FailurePhase phase)
{
    // The connect phase is the enumerator with value 0.
    return static_cast<int>(phase) == 0;
}

// One trip through this thread's event loop. A probe that answers without suspending would
// otherwise feed its result while the effects of the event that started it are still being
// carried out; one event is handled to its end before the next.
struct FallbackControllerNextTurn {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> coroutine) const
    {
        // Posting the handle resumes the coroutine on a later turn of this thread's event loop.
        Support::detail::ResumeTarget::current()->post(coroutine);
    }
    void await_resume() const noexcept {}
};

} // namespace

LibraryFallbackController::LibraryFallbackController(LibrarySourceController& sources, RetrySchedule schedule,
                                                     Support::Clock& clock, Support::Sleeper& sleeper,
                                                     QObject* parent)
    : QObject(parent), sources_(sources), clock_(clock), sleeper_(sleeper), origin_(clock.now()),
      policy_(fallbackControllerOrder(sources), sources.preferredID(), std::move(schedule)),
      status_(statusOf(policy_))
{
    const QPointer<LibraryFallbackController> self(this);
    // The callback captures a QPointer, so a failure reported after the controller is destroyed
    // does nothing.
    sources_.onBackendFailure = [self](const QString& id, const MusicBackendError& error, FailurePhase phase) {
        if (self)
            self->backendFailed(id, error, phase);
    };
}

LibraryFallbackController::~LibraryFallbackController() = default;

LibraryFallbackPolicy::Duration LibraryFallbackController::uptime() const
{
    return clock_.now() - origin_;
}

const LibrarySource* LibraryFallbackController::source(const QString& id) const
{
    for (const LibrarySource& source : sources_.sources())
        if (source.id == id)
            return &source;
    return nullptr;
}

bool LibraryFallbackController::isConfigured(const QString& id) const
{
    const LibrarySource* found = source(id);
    // An unknown id, or a source without an isConfigured function, counts as not configured.
    return found && found->isConfigured && found->isConfigured();
}

QString LibraryFallbackController::displayName(const QString& id) const
{
    const LibrarySource* found = source(id);
    // An unknown id is shown as the id itself.
    return found ? found->displayName : id;
}

FallbackStatus LibraryFallbackController::statusOf(const LibraryFallbackPolicy& policy) const
{
    return FallbackStatus{policy.preferred(), displayName(policy.preferred()), policy.active(),
                          displayName(policy.active()), policy.reason()};
}

void LibraryFallbackController::start() { handle(Event::start()); }
void LibraryFallbackController::userSelected(const QString& id) { handle(Event::userSelected(id)); }
void LibraryFallbackController::settingsChanged() { handle(Event::configuredChanged()); }
void LibraryFallbackController::retryNow() { handle(Event::retryRequested()); }

void LibraryFallbackController::report(std::exception_ptr error, const QString& sourceID)
{
    // Only the selected source counts; only unreachable and unauthorized backend errors become a
    // failure, and any other exception is ignored.
    if (sourceID != sources_.selectedID() || !error)
        return;
    try {
        std::rethrow_exception(error);
    } catch (const MusicBackendError& failure) {
        if (failure.kind() == MusicBackendError::Kind::unreachable
            || failure.kind() == MusicBackendError::Kind::unauthorized)
            handle(Event::failureReported(sourceID));
    } catch (...) {
    }
}

void LibraryFallbackController::stop()
{
    // Each running probe is cancelled through its token before the map entries are dropped.
    for (auto& [id, task] : probeTasks_)
        task.cancel->cancel();
    probeTasks_.clear();
    timerTasks_.clear(); // a destroyed timer is cancelled, silently
}

void LibraryFallbackController::backendFailed(const QString& sourceID, const MusicBackendError& error,
                                              FailurePhase phase)
{
    // Failures of sources other than the selected one are ignored.
    if (sourceID != sources_.selectedID())
        return;
    const MusicBackendError::Kind kind = error.kind();
    // After connecting, only unreachable and unauthorized errors are reported as failures; a
    // connect-phase error instead counts as a probe result for that source.
    if (!fallbackControllerIsConnectPhase(phase)) {
        if (kind == MusicBackendError::Kind::unreachable || kind == MusicBackendError::Kind::unauthorized)
            handle(Event::failureReported(sourceID));
        return;
    }
    if (kind == MusicBackendError::Kind::notConfigured)
        handle(Event::probeResult(sourceID, SourceProbeOutcome::notConfigured(error.message())));
    else if (kind == MusicBackendError::Kind::unreachable || kind == MusicBackendError::Kind::backend
             || kind == MusicBackendError::Kind::unauthorized)
        handle(Event::probeResult(sourceID, SourceProbeOutcome::unreachable(error.description())));
}

void LibraryFallbackController::handle(const Event& event)
{
    const auto configured = [this](const QString& id) { return isConfigured(id); };
    // The uptime is taken at the moment of handling, from the clock's origin at construction.
    const std::vector<Effect> effects = policy_.handle(event, configured, uptime());
    Q_EMIT policyChanged();
    FallbackStatus status = statusOf(policy_);
    if (status != status_) {
        status_ = std::move(status);
        Q_EMIT statusChanged();
    }
    // Effects run only after the status is updated, so a notice built while applying them sees the
    // new status.
    for (const Effect& effect : effects)
        apply(effect);
}

void LibraryFallbackController::apply(const Effect& effect)
{
    switch (effect.kind) {
    case Effect::Kind::activate: {
        // A user activation passes true, emits no notice and writes no log; a restore or a
        // fallback logs and emits a notice built from the current status.
        sources_.select(effect.id, effect.activation == ActivationKind::user);
        if (effect.activation == ActivationKind::user)
            return;
        qCInfo(lcLibraryFallback, "%s %s", effect.activation == ActivationKind::restore ? "restored" : "fallback to",
               qUtf8Printable(effect.id));
        const FallbackNotice notice = FallbackText::notice(effect.activation, status_);
        Q_EMIT this->notice(notice);
        return;
    }
    case Effect::Kind::probe: {
        const LibrarySource* found = source(effect.id);
        if (!found)
            return;
        qCDebug(lcLibraryFallback, "probe %s", qUtf8Printable(effect.id));
        // A new probe of the same source cancels the running one, and its new serial makes
        // probeEnded ignore the older probe's end.
        const auto running = probeTasks_.find(effect.id);
        if (running != probeTasks_.end())
            running->second.cancel->cancel();
        const quint64 serial = ++nextSerial_;
        probeSerials_.insert(effect.id, serial);
        auto cancel = std::make_unique<Support::CancellationSource>();
        const Support::CancellationToken token = cancel->token();
        probeTasks_[effect.id] = ProbeTask{serial, std::move(cancel)};
        // The task is not kept; it is stopped only through the token and reports back through
        // probeEnded.
        runProbe(QPointer<LibraryFallbackController>(this), found->probe, effect.id, serial, token);
        return;
    }
    case Effect::Kind::schedule: {
        qCDebug(lcLibraryFallback, "schedule %s", qUtf8Printable(effect.id));
        auto timer = std::make_unique<Support::ClockTimer>();
        const QPointer<LibraryFallbackController> self(this);
        timer->start(sleeper_, effect.after, [self, id = effect.id] {
            if (self)
                self->timerFired(id);
        });
        timerTasks_[effect.id] = std::move(timer); // replaces (and so cancels) an earlier timer
        return;
    }
    case Effect::Kind::cancelSchedule:
        timerTasks_.erase(effect.id);
        return;
    }
}

QCoro::Task<void> LibraryFallbackController::runProbe(QPointer<LibraryFallbackController> self,
                                                      LibrarySource::Probe probe, QString id, quint64 serial,
                                                      Support::CancellationToken token)
{
    SourceProbeOutcome outcome;
    bool abandoned = false;
    try {
        auto probing = probe(token);
        outcome = co_await std::move(probing);
    } catch (...) {
        abandoned = true; // a probe does not throw; one that does counts as abandoned
    }
    co_await FallbackControllerNextTurn{};
    // A probe that returned an outcome after its token was cancelled still counts as aborted.
    if (self)
        self->probeEnded(id, serial, abandoned || token.isCancelled(), outcome);
}

void LibraryFallbackController::probeEnded(const QString& id, quint64 serial, bool cancelled,
                                           const SourceProbeOutcome& outcome)
{
    if (probeSerials_.value(id) != serial)
        return; // replaced by a newer probe of the same source
    const auto running = probeTasks_.find(id);
    // The task entry is removed only when it belongs to this probe.
    if (running != probeTasks_.end() && running->second.serial == serial)
        probeTasks_.erase(running);
    if (cancelled)
        handle(Event::probeAborted(id));
    else
        handle(Event::probeResult(id, outcome));
}

void LibraryFallbackController::timerFired(const QString& id)
{
    // The timer is erased before handling, so a schedule effect for the same id raised by this
    // event installs a new timer that is not erased afterwards.
    timerTasks_.erase(id);
    handle(Event::probeDue(id));
}

} // namespace LibraryBrowser
