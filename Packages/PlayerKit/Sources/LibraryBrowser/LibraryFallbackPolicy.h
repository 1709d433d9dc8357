// The pure state machine behind library fallback. It knows the sources by id, in a fixed order,
// keeps a health record per source, and answers each event with the ordered effects its owner
// carries out (activate a source, probe one, start or stop a retry timer). It reads no clock:
// the owner passes the current time and a predicate telling which sources are set up.
//
//   on the preferred source ──failure, next source answers──▶ on a fallback
//        ▲                                                        │
//        └──────── preferred source answers a retry (restore) ────┘
//   start without a configured preferred source ───────────────▶ on a fallback
//   userSelected(id) from anywhere: id becomes preferred and active, all back-off cleared
//
// Transitions: start → start(); userSelected → userSelected(); a probe's end → probeResult() and
// from there reachable() (switch or restore) or advance() (probe the next candidate);
// probeDue → probeDue(); configuredChanged and retryRequested → their handlers, then
// probeAhead().
//
// Invariants: health holds exactly the ids of order; no probe(id) while id is probing and no
// schedule(id) while it has a timer; isProbing and hasTimer follow the effects emitted.
#pragma once

#include "LibraryBrowser/FallbackReason.h"
#include "LibraryBrowser/RetrySchedule.h"
#include "LibraryBrowser/SourceHealth.h"
#include "LibraryBrowser/SourceProbeOutcome.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

namespace LibraryBrowser {

class LibraryFallbackPolicy {
public:
    using Duration = std::chrono::steady_clock::duration;
    // Is the source with this id set up now. Called synchronously during handle().
    using Configured = std::function<bool(const QString&)>;

    enum class ActivationKind { user, fallback, restore };

    struct Event {
        enum class Kind {
            userSelected,      // id: the user chose this source
            failureReported,   // id: the source in use failed during use
            probeResult,       // id, outcome: a probe finished (or a failed connect counts as one)
            probeAborted,      // id: a requested probe was abandoned
            probeDue,          // id: a retry timer ran out
            start,             // once, at start-up
            configuredChanged, // the settings changed
            retryRequested,    // retry now
        };

        Kind kind = Kind::start;
        QString id;
        SourceProbeOutcome outcome;

        static Event userSelected(QString id) { return {Kind::userSelected, std::move(id), {}}; }
        static Event failureReported(QString id) { return {Kind::failureReported, std::move(id), {}}; }
        static Event probeResult(QString id, SourceProbeOutcome outcome)
        {
            return {Kind::probeResult, std::move(id), std::move(outcome)};
        }
        static Event probeAborted(QString id) { return {Kind::probeAborted, std::move(id), {}}; }
        static Event probeDue(QString id) { return {Kind::probeDue, std::move(id), {}}; }
        static Event start() { return {Kind::start, {}, {}}; }
        static Event configuredChanged() { return {Kind::configuredChanged, {}, {}}; }
        static Event retryRequested() { return {Kind::retryRequested, {}, {}}; }

        friend bool operator==(const Event&, const Event&) = default;
        friend size_t qHash(const Event& e, size_t seed = 0)
        {
            return Support::hashFields(seed, static_cast<int>(e.kind), e.id, e.outcome);
        }
    };

    struct Effect {
        enum class Kind { activate, probe, schedule, cancelSchedule };

        Kind kind = Kind::probe;
        QString id;
        ActivationKind activation = ActivationKind::user; // activate only
        Duration after{};                                 // schedule only

        static Effect activate(QString id, ActivationKind kind) { return {Kind::activate, std::move(id), kind, {}}; }
        static Effect probe(QString id) { return {Kind::probe, std::move(id), ActivationKind::user, {}}; }
        static Effect schedule(QString id, Duration after)
        {
            return {Kind::schedule, std::move(id), ActivationKind::user, after};
        }
        static Effect cancelSchedule(QString id) { return {Kind::cancelSchedule, std::move(id), ActivationKind::user, {}}; }

        friend bool operator==(const Effect&, const Effect&) = default;
        friend size_t qHash(const Effect& e, size_t seed = 0)
        {
            return Support::hashFields(seed, static_cast<int>(e.kind), e.id, static_cast<int>(e.activation),
                                       qint64(e.after.count()));
        }
    };

    // `order` holds at least one id, no id twice, and `preferred`; std::invalid_argument otherwise.
    LibraryFallbackPolicy(QStringList order, QString preferred, RetrySchedule schedule);

    // The only mutating operation: the effects to carry out, in order.
    std::vector<Effect> handle(const Event& event, const Configured& configured, Duration now);

    const QStringList& order() const { return order_; }
    const RetrySchedule& schedule() const { return schedule_; }
    const QString& preferred() const { return preferred_; }
    const QString& active() const { return active_; }
    const std::optional<FallbackReason>& reason() const { return reason_; }
    const QHash<QString, SourceHealth>& health() const { return health_; }
    // `preferred` first, then the other ids in order.
    QStringList candidates() const;
    // True when `id` comes before `active` among the candidates.
    bool isAhead(const QString& id) const;

    friend bool operator==(const LibraryFallbackPolicy&, const LibraryFallbackPolicy&) = default;
private:
    using Effects = std::vector<Effect>;

    qsizetype rank(const QString& id) const;
    bool recentlyProbed(const SourceHealth& health, Duration now) const;
    SourceHealth* find(const QString& id);

    void start(const Configured& configured, Effects& out);
    void userSelected(const QString& id, Effects& out);
    void failureReported(const QString& id, const Configured& configured, Duration now, Effects& out);
    void probeResult(const QString& id, const SourceProbeOutcome& outcome, const Configured& configured,
                     Duration now, Effects& out);
    void probeDue(const QString& id, const Configured& configured, Effects& out);
    void configuredChanged(const Configured& configured, Duration now, Effects& out);
    void retryRequested(const Configured& configured, Duration now, Effects& out);
    void recordActiveNotConfigured(const Configured& configured, Duration now, Effects& out);
    void reachable(const QString& id, const Configured& configured, Effects& out);
    void advance(const QString& from, const Configured& configured, Duration now, Effects& out);
    void probeAhead(const Configured& configured, Duration now, Effects& out);

    QStringList order_;
    RetrySchedule schedule_;
    QString preferred_;
    QString active_;
    std::optional<FallbackReason> reason_;
    QHash<QString, SourceHealth> health_;
};

size_t qHash(const LibraryFallbackPolicy& policy, size_t seed = 0);

} // namespace LibraryBrowser
