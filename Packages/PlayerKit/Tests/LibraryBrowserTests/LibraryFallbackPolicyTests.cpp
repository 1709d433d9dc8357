// The fallback policy: its back-off, each event's effects and state, the worked fallback and
// restore, and a seeded random walk that checks the invariants after every step.
#include "LibraryBrowser/LibraryFallbackPolicy.h"

#include <gtest/gtest.h>

#include <QSet>

#include <random>

using namespace LibraryBrowser;
using namespace std::chrono_literals;
using Event = LibraryFallbackPolicy::Event;
using Effect = LibraryFallbackPolicy::Effect;
using Activation = LibraryFallbackPolicy::ActivationKind;
using Effects = std::vector<Effect>;

namespace {

// The ids used in the order; musicAssistant comes first and is therefore preferred by default.
const QString fallbackPolicyMA = QStringLiteral("musicAssistant");
const QString fallbackPolicyFolder = QStringLiteral("folder");

// Wraps a policy with a set of configured ids that the tests can change between events.
struct FallbackPolicyFixture {
    QSet<QString> configured;
    LibraryFallbackPolicy policy;

    // The first id in the order is passed as the preferred source.
    explicit FallbackPolicyFixture(QStringList order = {fallbackPolicyMA, fallbackPolicyFolder},
                                   QSet<QString> configuredIDs = {fallbackPolicyMA, fallbackPolicyFolder})
        : configured(std::move(configuredIDs)), policy(order, order.first(), RetrySchedule::defaultSchedule())
    {
    }

    // The configured test is a lambda over configured, so each event sees the set as it is at that
    // moment; now is the time of the event.
    Effects feed(const Event& event, std::chrono::steady_clock::duration now)
    {
        return policy.handle(event, [this](const QString& id) { return configured.contains(id); }, now);
    }
    // An id without a record gives a default SourceHealth.
    SourceHealth health(const QString& id) const { return policy.health().value(id); }
};

} // namespace

TEST(RetryScheduleTest, DelaysFollowTheStepsUpToTheCap)
{
    // The default schedule doubles from 5 s and stops at a 300 s cap; delay(0) and delay(1) are
    // both 5 s.
    const RetrySchedule schedule = RetrySchedule::defaultSchedule();
    EXPECT_EQ(schedule.delay(0), 5s);
    EXPECT_EQ(schedule.delay(1), 5s);
    EXPECT_EQ(schedule.delay(2), 10s);
    EXPECT_EQ(schedule.delay(6), 160s);
    EXPECT_EQ(schedule.delay(7), 300s);
    EXPECT_EQ(schedule.delay(100), 300s);
    // With no steps the delay is the cap, 30 s.
    EXPECT_EQ((RetrySchedule{{}, 30s, 5s}).delay(1), 30s);
    // With steps 10 s and 90 s and a 60 s cap, delay(2) comes out at the cap, 60 s.
    EXPECT_EQ((RetrySchedule{{10s, 90s}, 60s, 5s}).delay(2), 60s);
}

TEST(LibraryFallbackPolicyTest, RefusesOrdersThatBreakItsPreconditions)
{
    const RetrySchedule schedule = RetrySchedule::defaultSchedule();
    // The constructor rejects an empty order, a duplicate id, and a preferred id that is not in
    // the order.
    EXPECT_THROW(LibraryFallbackPolicy({}, "a", schedule), std::invalid_argument);
    EXPECT_THROW(LibraryFallbackPolicy({"a", "a"}, "a", schedule), std::invalid_argument);
    EXPECT_THROW(LibraryFallbackPolicy({"a", "b"}, "c", schedule), std::invalid_argument);
}

TEST(LibraryFallbackPolicyTest, StartPicksTheFirstConfiguredCandidate)
{
    FallbackPolicyFixture both;
    EXPECT_EQ(both.feed(Event::start(), 0s), Effects{});
    EXPECT_EQ(both.policy.active(), fallbackPolicyMA);
    EXPECT_FALSE(both.policy.reason());

    // The preferred source is not configured, so start switches to the folder as a fallback with
    // the reason notConfigured.
    FallbackPolicyFixture folderOnly({fallbackPolicyMA, fallbackPolicyFolder}, {fallbackPolicyFolder});
    EXPECT_EQ(folderOnly.feed(Event::start(), 0s), (Effects{Effect::activate(fallbackPolicyFolder, Activation::fallback)}));
    EXPECT_EQ(folderOnly.policy.active(), fallbackPolicyFolder);
    EXPECT_EQ(folderOnly.policy.reason(), FallbackReason::notConfigured());

    // With no configured source there is nothing to switch to, and the preferred source stays
    // active with no reason.
    FallbackPolicyFixture neither({fallbackPolicyMA, fallbackPolicyFolder}, {});
    EXPECT_EQ(neither.feed(Event::start(), 0s), Effects{});
    EXPECT_EQ(neither.policy.active(), fallbackPolicyMA);
    EXPECT_FALSE(neither.policy.reason());
}

TEST(LibraryFallbackPolicyTest, FallsBackAndRestoresThroughProbesAndBackOff)
{
    FallbackPolicyFixture f;
    const QString m = QStringLiteral("Server down");

    // musicAssistant fails once, so the policy records one failure and probes the next source in
    // the order.
    EXPECT_EQ(f.feed(Event::probeResult(fallbackPolicyMA, SourceProbeOutcome::unreachable(m)), 1s),
              Effects{Effect::probe(fallbackPolicyFolder)});
    EXPECT_EQ(f.health(fallbackPolicyMA).failures, 1);
    EXPECT_EQ(f.policy.reason(), FallbackReason::unreachable(m));

    // The folder answers: a retry of musicAssistant is scheduled in delay(1) = 5 s, and the folder
    // becomes active; the schedule comes before the activation in the effects.
    EXPECT_EQ(f.feed(Event::probeResult(fallbackPolicyFolder, SourceProbeOutcome::reachable()), 2s),
              (Effects{Effect::schedule(fallbackPolicyMA, 5s),
                       Effect::activate(fallbackPolicyFolder, Activation::fallback)}));
    EXPECT_EQ(f.policy.active(), fallbackPolicyFolder);

    EXPECT_EQ(f.feed(Event::probeDue(fallbackPolicyMA), 7s), Effects{Effect::probe(fallbackPolicyMA)});
    // The second failure gives delay(2) = 10 s, so the next probe is due at 18 s.
    EXPECT_EQ(f.feed(Event::probeResult(fallbackPolicyMA, SourceProbeOutcome::unreachable(m)), 8s),
              Effects{Effect::schedule(fallbackPolicyMA, 10s)});
    EXPECT_EQ(f.health(fallbackPolicyMA).failures, 2);

    EXPECT_EQ(f.feed(Event::probeDue(fallbackPolicyMA), 18s), Effects{Effect::probe(fallbackPolicyMA)});
    // Reachable again, so the preferred source is restored, the reason is cleared and its failures
    // reset to 0.
    EXPECT_EQ(f.feed(Event::probeResult(fallbackPolicyMA, SourceProbeOutcome::reachable()), 19s),
              Effects{Effect::activate(fallbackPolicyMA, Activation::restore)});
    EXPECT_EQ(f.policy.active(), fallbackPolicyMA);
    EXPECT_FALSE(f.policy.reason());
    EXPECT_EQ(f.health(fallbackPolicyMA).failures, 0);
}

TEST(LibraryFallbackPolicyTest, UserSelectionCancelsTimersRenewsRecordsAndDropsLateResults)
{
    FallbackPolicyFixture f;
    f.feed(Event::probeResult(fallbackPolicyMA, SourceProbeOutcome::unreachable("x")), 1s);
    f.feed(Event::probeResult(fallbackPolicyFolder, SourceProbeOutcome::reachable()), 2s);
    // The timer fired, so a probe of musicAssistant is out and no timer is left to cancel.
    f.feed(Event::probeDue(fallbackPolicyMA), 7s); // a probe of Music Assistant is out

    EXPECT_EQ(f.feed(Event::userSelected(fallbackPolicyFolder), 8s),
              (Effects{Effect::activate(fallbackPolicyFolder, Activation::user)}));
    // A late folder result after the choice, fed with no expectation.
    f.feed(Event::probeResult(fallbackPolicyFolder, SourceProbeOutcome::reachable()), 8s);

    FallbackPolicyFixture g;
    g.feed(Event::probeResult(fallbackPolicyMA, SourceProbeOutcome::unreachable("x")), 1s);
    g.feed(Event::probeResult(fallbackPolicyFolder, SourceProbeOutcome::reachable()), 2s); // timer for MA
    // Here musicAssistant's timer is still pending, so the choice cancels it before activating the
    // folder.
    EXPECT_EQ(g.feed(Event::userSelected(fallbackPolicyFolder), 3s),
              (Effects{Effect::cancelSchedule(fallbackPolicyMA), Effect::activate(fallbackPolicyFolder, Activation::user)}));
    EXPECT_EQ(g.policy.preferred(), fallbackPolicyFolder);
    // Both records are renewed to their defaults, and the folder is now preferred.
    EXPECT_EQ(g.health(fallbackPolicyMA), SourceHealth{});
    EXPECT_EQ(g.health(fallbackPolicyFolder), SourceHealth{});
    const LibraryFallbackPolicy before = g.policy;
    // A result nobody asked for after the renewal changes nothing.
    EXPECT_EQ(g.feed(Event::probeResult(fallbackPolicyMA, SourceProbeOutcome::reachable()), 4s), Effects{});
    EXPECT_EQ(g.policy, before);

    // An id outside the order is ignored.
    EXPECT_EQ(g.feed(Event::userSelected("plex"), 5s), Effects{});
    EXPECT_EQ(g.policy, before);
}

TEST(LibraryFallbackPolicyTest, ReportedFailureKeepsTheMinimumSpacing)
{
    FallbackPolicyFixture f;
    // The first report probes musicAssistant; the result at 10 s starts the 5 s spacing.
    f.feed(Event::failureReported(fallbackPolicyMA), 0s);
    f.feed(Event::probeResult(fallbackPolicyMA, SourceProbeOutcome::reachable()), 10s);

    // At 13 s, 3 s after that result, the probe is put off until 15 s, so the effect schedules it
    // in 2 s.
    EXPECT_EQ(f.feed(Event::failureReported(fallbackPolicyMA), 13s), Effects{Effect::schedule(fallbackPolicyMA, 2s)});
    // A timer is already pending, so a further report adds nothing.
    EXPECT_EQ(f.feed(Event::failureReported(fallbackPolicyMA), 14s), Effects{});
    EXPECT_EQ(f.feed(Event::probeDue(fallbackPolicyMA), 15s), Effects{Effect::probe(fallbackPolicyMA)});

    EXPECT_EQ(f.feed(Event::failureReported(fallbackPolicyFolder), 16s), Effects{}); // not active
    FallbackPolicyFixture unconfigured({fallbackPolicyMA, fallbackPolicyFolder}, {fallbackPolicyFolder});
    EXPECT_EQ(unconfigured.feed(Event::failureReported(fallbackPolicyMA), 1s), Effects{});
}

TEST(LibraryFallbackPolicyTest, UnrequestedResultOfAnInactiveSourceChangesNothing)
{
    FallbackPolicyFixture f;
    const LibraryFallbackPolicy before = f.policy;
    // The folder's result was never asked for and the folder is not active, so it is dropped.
    EXPECT_EQ(f.feed(Event::probeResult(fallbackPolicyFolder, SourceProbeOutcome::unreachable("x")), 1s), Effects{});
    EXPECT_EQ(f.policy, before);
    // An abort for an unknown id is also dropped.
    EXPECT_EQ(f.feed(Event::probeAborted("unknown"), 1s), Effects{});
    EXPECT_EQ(f.policy, before);
}

TEST(LibraryFallbackPolicyTest, RetryRequestedRespectsTheSpacingOfThePreferredSource)
{
    // Builds a fallback to the folder where musicAssistant's last failed result came at
    // preferredResultAt, with failures at 2 and a 10 s timer pending.
    const auto onFallback = [](std::chrono::seconds preferredResultAt) {
        FallbackPolicyFixture f;
        f.feed(Event::probeResult(fallbackPolicyMA, SourceProbeOutcome::unreachable("x")), 0s);
        f.feed(Event::probeResult(fallbackPolicyFolder, SourceProbeOutcome::reachable()), 0s); // MA timer
        f.feed(Event::probeDue(fallbackPolicyMA), preferredResultAt);
        f.feed(Event::probeResult(fallbackPolicyMA, SourceProbeOutcome::unreachable("x")), preferredResultAt);
        return f;
    };
    FallbackPolicyFixture soon = onFallback(20s);
    // One second after that result the retry cancels the timer and waits out the rest of the 5 s
    // spacing, 4 s, and the failure count resets.
    EXPECT_EQ(soon.feed(Event::retryRequested(), 21s),
              (Effects{Effect::cancelSchedule(fallbackPolicyMA), Effect::schedule(fallbackPolicyMA, 4s)}));
    EXPECT_EQ(soon.health(fallbackPolicyMA).failures, 0);

    FallbackPolicyFixture later = onFallback(20s);
    // Ten seconds later the spacing is over, so the timer is cancelled and musicAssistant is
    // probed at once.
    EXPECT_EQ(later.feed(Event::retryRequested(), 30s),
              (Effects{Effect::cancelSchedule(fallbackPolicyMA), Effect::probe(fallbackPolicyMA)}));
}

TEST(LibraryFallbackPolicyTest, ConfigurationLossRecordsTheActiveSourceAndMovesOn)
{
    FallbackPolicyFixture f;
    f.configured.remove(fallbackPolicyMA);
    // Losing the configuration of the active source counts as its result, so the next configured
    // source, the folder, is probed.
    EXPECT_EQ(f.feed(Event::configuredChanged(), 3s), Effects{Effect::probe(fallbackPolicyFolder)});
    EXPECT_EQ(f.health(fallbackPolicyMA).outcome,
              SourceProbeOutcome::notConfigured(QStringLiteral("The music source isn't set up.")));
    EXPECT_EQ(f.health(fallbackPolicyMA).lastProbeEnded, std::chrono::steady_clock::duration(3s));
    EXPECT_EQ(f.policy.reason(), FallbackReason::notConfigured());
}

TEST(LibraryFallbackPolicyTest, ThreeSourcesSwitchAheadAndScheduleThePreferred)
{
    // A preferred, then B, then C; C is active after two failures.
    FallbackPolicyFixture f({"A", "B", "C"}, {"A", "B", "C"});
    // A's failure probes B, and B's failure probes C.
    f.feed(Event::probeResult("A", SourceProbeOutcome::unreachable("a")), 0s);     // probe B
    f.feed(Event::probeResult("B", SourceProbeOutcome::unreachable("b")), 10s);    // probe C
    // C answers: A and B each get a 5 s timer for their first failure, and C becomes active.
    EXPECT_EQ(f.feed(Event::probeResult("C", SourceProbeOutcome::reachable()), 20s),
              (Effects{Effect::schedule("A", 5s), Effect::schedule("B", 5s), Effect::activate("C", Activation::fallback)}));

    EXPECT_EQ(f.feed(Event::probeDue("A"), 25s), Effects{Effect::probe("A")});
    // A's second failure doubles its wait to 10 s.
    EXPECT_EQ(f.feed(Event::probeResult("A", SourceProbeOutcome::unreachable("a")), 26s),
              Effects{Effect::schedule("A", 10s)});

    EXPECT_EQ(f.feed(Event::probeDue("B"), 27s), Effects{Effect::probe("B")});
    // B comes before C in the order, so it takes over as a fallback and not as a restore, because
    // A is still preferred.
    EXPECT_EQ(f.feed(Event::probeResult("B", SourceProbeOutcome::reachable()), 28s),
              Effects{Effect::activate("B", Activation::fallback)});
    EXPECT_EQ(f.policy.active(), "B");
    EXPECT_TRUE(f.health("A").hasTimer); // A stays scheduled, it is still ahead
}

TEST(LibraryFallbackPolicyTest, AdvancePassesOverARecentlyProbedCandidate)
{
    // B is not configured at first, so the advance skips it.
    FallbackPolicyFixture f({"A", "B", "C"}, {"A", "C"});
    // B is skipped because it is not configured, so C is the next probe.
    EXPECT_EQ(f.feed(Event::probeResult("A", SourceProbeOutcome::unreachable("a")), 0s), Effects{Effect::probe("C")});
    // After C fails no candidate is left, so there are no effects.
    EXPECT_EQ(f.feed(Event::probeResult("C", SourceProbeOutcome::unreachable("c")), 1s), Effects{});
    f.configured.insert("B");
    // B is now configured and has no recent result, so it is probed.
    EXPECT_EQ(f.feed(Event::probeResult("A", SourceProbeOutcome::unreachable("a")), 2s), Effects{Effect::probe("B")});
    // C's result is 2 s old: every later candidate is passed over.
    EXPECT_EQ(f.feed(Event::probeResult("B", SourceProbeOutcome::unreachable("b")), 3s), Effects{});
    // B's result is 4 s old, C's 6 s: B is passed over, C is probed.
    EXPECT_EQ(f.feed(Event::probeResult("A", SourceProbeOutcome::unreachable("a")), 7s), Effects{Effect::probe("C")});
}

// Random walks over events and times: after every step the records match the order, no probe
// or schedule is asked for twice, the flags follow the effects, and userSelected renews all.
class LibraryFallbackPolicyWalkTest : public testing::TestWithParam<unsigned> {};

TEST_P(LibraryFallbackPolicyWalkTest, KeepsItsInvariants)
{
    // Each seed gives a fixed sequence of events, so a failing step can be repeated.
    std::mt19937 random(GetParam());
    const QStringList ids{"A", "B", "C"};
    FallbackPolicyFixture f(ids, {"A", "B", "C"});
    std::chrono::steady_clock::duration now{};
    // pick(n) returns a uniform int from 0 to n-1.
    const auto pick = [&](int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(random)); };
    f.feed(Event::start(), now);

    for (int step = 0; step < 2000; ++step) {
        // Time moves on by 0 to 3999 ms per step.
        now += std::chrono::milliseconds(pick(4000));
        // About one step in ten toggles whether one id counts as configured.
        if (pick(10) == 0) {
            const QString id = ids[pick(3)];
            if (f.configured.contains(id))
                f.configured.remove(id);
            else
                f.configured.insert(id);
        }
        const QString id = ids[pick(3)];
        Event event;
        // Eight cases, each chosen with the same chance; every value from 7 on becomes
        // retryRequested.
        switch (pick(8)) {
        case 0: event = Event::userSelected(id); break;
        case 1: event = Event::failureReported(id); break;
        case 2: event = Event::probeResult(id, SourceProbeOutcome::reachable()); break;
        case 3: event = Event::probeResult(id, SourceProbeOutcome::unreachable("u")); break;
        case 4: event = Event::probeAborted(id); break;
        case 5: event = Event::probeDue(id); break;
        case 6: event = Event::configuredChanged(); break;
        default: event = Event::retryRequested(); break;
        }
        // A copy of the records before the event, kept to judge the effects against.
        const QHash<QString, SourceHealth> before = f.policy.health();
        const Effects effects = f.feed(event, now);
        const QHash<QString, SourceHealth>& after = f.policy.health();

        // Every id in the order always has a record, and no other id does.
        ASSERT_EQ(QSet<QString>(after.keyBegin(), after.keyEnd()), QSet<QString>(ids.begin(), ids.end()));
        // What the effects say of each id: a probe asked for; its timer's last change.
        const bool renewed = event.kind == Event::Kind::userSelected && ids.contains(event.id);
        QSet<QString> probed;
        QHash<QString, bool> timerSetByEffects;
        for (const Effect& effect : effects) {
            switch (effect.kind) {
            case Effect::Kind::probe:
                ASSERT_FALSE(probed.contains(effect.id)) << "step " << step;
                ASSERT_TRUE(renewed || !before[effect.id].isProbing) << "step " << step;
                probed.insert(effect.id);
                break;
            case Effect::Kind::schedule:
                // A schedule is refused if a timer already exists for the id, either from an
                // earlier effect in this step or, unless the records were renewed, from before the
                // step.
                ASSERT_FALSE(timerSetByEffects.value(effect.id, !renewed && before[effect.id].hasTimer))
                    << "step " << step;
                timerSetByEffects[effect.id] = true;
                break;
            // After a cancel the timer is off, so a schedule that follows it in the same step is
            // allowed.
            case Effect::Kind::cancelSchedule: timerSetByEffects[effect.id] = false; break;
            case Effect::Kind::activate: break;
            }
        }
        for (const QString& s : ids) {
            if (probed.contains(s)) {
                ASSERT_TRUE(after[s].isProbing) << "step " << step;
            } else if (renewed || !before[s].isProbing) {
                ASSERT_FALSE(after[s].isProbing) << "step " << step;
            }
            if (timerSetByEffects.contains(s)) {
                ASSERT_EQ(after[s].hasTimer, timerSetByEffects[s]) << "step " << step;
            } else if (renewed || !before[s].hasTimer) {
                ASSERT_FALSE(after[s].hasTimer) << "step " << step;
            }
        }
        // A choice of a known id leaves every record at its default and makes that id preferred.
        if (event.kind == Event::Kind::userSelected && ids.contains(event.id)) {
            for (const QString& s : ids)
                ASSERT_EQ(after[s], SourceHealth{}) << "step " << step;
            ASSERT_EQ(f.policy.preferred(), event.id);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, LibraryFallbackPolicyWalkTest, testing::Values(1u, 7u, 42u, 2024u));
