// The local clock, time exchanges, bursts, the clock state and the time filter, with the
// saturation of server-supplied times.
#include "SendspinKit/Clock/SendspinClockBurst.h"
#include "SendspinKit/Clock/SendspinClockState.h"
#include "SendspinKit/Clock/SendspinTimeFilter.h"
#include "SendspinKit/Clock/SystemSendspinClock.h"
#include "SendspinKitTestSupport/ManualSendspinClock.h"
#include "SendspinKitTestSupport/SendspinBurstDriver.h"
#include "SendspinKitTestSupport/SendspinExchangeModel.h"
#include "Support/ManualClock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>

using namespace SendspinKit;
using namespace SendspinKitTestSupport;
using namespace std::chrono_literals;

namespace {

// Limits used to feed overflowing server times to the saturating arithmetic.
constexpr qint64 minimum = std::numeric_limits<qint64>::min();
constexpr qint64 maximum = std::numeric_limits<qint64>::max();

// Reads std::chrono::steady_clock in whole µs; the system clock test brackets its reading between
// two of these.
qint64 steadyMicros()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A sample with the given round trip (t4 − t1) and no processing time on the server.
SendspinClockSample sample(qint64 t1, qint64 roundTrip, qint64 offset = 0)
{
    // For example, sample(1000, 400, 77) is {1000, 1277, 1277, 1400}: measurement (277 − 123) / 2
    // = 77, maxError 400 / 2 = 200.
    return {t1, t1 + offset + roundTrip / 2, t1 + offset + roundTrip / 2, t1 + roundTrip};
}

SendspinClockBurst burstOf(std::initializer_list<SendspinClockSample> samples)
{
    SendspinClockBurst burst;
    for (const SendspinClockSample& s : samples)
        burst.add(s);
    return burst;
}

void expectNear(double actual, double expected)
{
    // The tolerance is relative, so an expected value of 0 must match exactly.
    EXPECT_NEAR(actual, expected, std::abs(expected) * 1e-9) << "expected " << expected;
}

TEST(SystemSendspinClock, readsThePlayersSteadyClock)
{
    const qint64 before = steadyMicros();
    const qint64 now = SystemSendspinClock().nowMicros();
    const qint64 after = steadyMicros();
    EXPECT_LE(before, now);
    EXPECT_LE(now, after);
}

TEST(ManualSendspinClock, readsTheManualClockInWholeMicroseconds)
{
    Support::ManualClock clock;
    const ManualSendspinClock sendspinClock(clock);
    EXPECT_EQ(sendspinClock.nowMicros(), 0);
    clock.advance(2500ns);
    // 2500 ns truncates to 2 µs.
    EXPECT_EQ(sendspinClock.nowMicros(), 2);
    clock.advance(10s);
    EXPECT_EQ(sendspinClock.nowMicros(), 10'000'002);
}

TEST(SendspinClockSample, derivesMeasurementAndMaxError)
{
    const SendspinClockSample plain{1000, 6000, 6100, 1400};
    EXPECT_EQ(plain.measurement(), 4850); // ((5000) + (4700)) / 2
    EXPECT_EQ(plain.maxError(), 150);     // (400 − 100) / 2
    // Halved toward zero.
    EXPECT_EQ((SendspinClockSample{0, -3, -3, 0}).measurement(), -3);
    EXPECT_EQ((SendspinClockSample{0, 0, 0, 3}).maxError(), 1);
    // (1 − 2) / 2 = −0.5, truncated to 0.
    EXPECT_EQ((SendspinClockSample{0, 0, 2, 1}).maxError(), 0); // (1 − 2) / 2
}

// Each case makes a difference of times overflow qint64, and the expected results are clamped to
// the nearest limit rather than wrapped. For `high`, t2 − t1 overflows but the round trip of 10
// still gives maxError 5.
TEST(SendspinClockSample, saturatesAbsurdServerTimes)
{
    const SendspinClockSample high{minimum, maximum, maximum, minimum + 10};
    EXPECT_EQ(high.measurement(), maximum);
    EXPECT_EQ(high.maxError(), 5);
    const SendspinClockSample low{0, minimum, minimum, 10};
    EXPECT_EQ(low.measurement(), minimum);
    EXPECT_EQ(low.maxError(), 5);
    const SendspinClockSample hugeRoundTrip{minimum, maximum, minimum, maximum};
    EXPECT_EQ(hugeRoundTrip.maxError(), maximum);
    EXPECT_EQ((SendspinClockSample{maximum, minimum, maximum, minimum}).maxError(), minimum);
}

TEST(SendspinClockBurst, keepsEightAndPicksTheSmallestPositiveMaxError)
{
    SendspinClockBurst burst;
    EXPECT_EQ(burst.size, SendspinClockBurst::defaultSize);
    EXPECT_EQ(SendspinClockBurst::defaultSize, 8);
    for (int i = 0; i < 8; ++i) {
        EXPECT_FALSE(burst.isComplete());
        // Round trips of 50, 40 and 30 give maxErrors 25, 20 and 15; t1 = 200 and t1 = 500 both
        // reach 15.
        burst.add(sample(i * 100, 50 - i % 3 * 10)); // round trips 50, 40, 30, 50, 40, 30, ...
    }
    EXPECT_TRUE(burst.isComplete());
    // The ninth sample has maxError 2 and would otherwise be best; best() below shows it was not
    // kept.
    burst.add(sample(900, 4));
    EXPECT_EQ(burst.samples.size(), 8);
    // Two samples share the smallest maxError (15): the earlier wins.
    EXPECT_EQ(burst.best(), sample(200, 30));
    EXPECT_EQ(SendspinClockBurst(2).size, 2);
}

TEST(SendspinClockBurst, hasNoBestSampleWithoutARoundTripOfTwoMicroseconds)
{
    EXPECT_EQ(SendspinClockBurst().best(), std::nullopt);
    // Round trips of 1, 0 and −8 give maxErrors of 0, 0 and −4, none of them positive; a round
    // trip of 2 gives 1, which is accepted.
    const SendspinClockBurst burst = burstOf({sample(10, 1), sample(20, 0), sample(30, -8)});
    EXPECT_EQ(burst.best(), std::nullopt);
    EXPECT_EQ(burstOf({sample(10, 1), sample(20, 2)}).best(), sample(20, 2));

    SendspinClockState state;
    // A burst with no best sample still counts as finished but leaves the filter untouched.
    state.finish(burst);
    EXPECT_EQ(state.finishedBursts, 1);
    EXPECT_EQ(state.acceptedSamples, 0);
    EXPECT_EQ(state.filter, SendspinTimeFilter());
}

TEST(SendspinClockState, convergesOnTheSecondAcceptedSample)
{
    SendspinClockState state;
    // The first accepted sample sets lastUpdate to its t4, 1400.
    state.finish(burstOf({sample(1000, 400, 77)}));
    EXPECT_EQ(state.acceptedSamples, 1);
    EXPECT_FALSE(state.isConverged());

    // Its t4 equals lastUpdate: ignored, though the burst counts as finished.
    state.finish(burstOf({{1000, 1000, 1000, 1400}}));
    EXPECT_EQ(state.filter.lastUpdate, 1400);
    EXPECT_EQ(state.acceptedSamples, 1);
    EXPECT_EQ(state.finishedBursts, 2);
    EXPECT_FALSE(state.isConverged());

    state.finish(burstOf({sample(5000, 400, 78)}));
    EXPECT_EQ(state.acceptedSamples, 2);
    EXPECT_TRUE(state.isConverged());

    state.reset();
    EXPECT_EQ(state.acceptedSamples, 0);
    EXPECT_EQ(state.finishedBursts, 0);
    EXPECT_FALSE(state.isConverged());
    EXPECT_EQ(state.filter, SendspinTimeFilter());
}

TEST(SendspinTimeFilter, startsFromTheDefaultConfiguration)
{
    const SendspinTimeFilter filter;
    EXPECT_EQ(filter.processVariance, 0);
    EXPECT_EQ(filter.driftProcessVariance, 1e-11 * 1e-11);
    EXPECT_EQ(filter.forgetVarianceFactor, 4);
    EXPECT_EQ(filter.adaptiveForgettingCutoff, 3);
    EXPECT_EQ(filter.driftSignificanceThresholdSquared, 4);
    EXPECT_EQ(filter.maxErrorScale, 0.5);
    EXPECT_EQ(filter.minSamplesForForgetting, 100);
    EXPECT_TRUE(std::isinf(filter.offsetCovariance));
    EXPECT_EQ(filter.error(), maximum);
    EXPECT_EQ(filter.computeClientTime(123456789), 123456789);
    EXPECT_EQ(filter.computeServerTime(-5), -5);

    SendspinTimeFilter::Config config;
    config.processStdDev = 3;
    config.minSamples = 7;
    // processStdDev 3 becomes processVariance 9.
    const SendspinTimeFilter custom(config);
    EXPECT_EQ(custom.processVariance, 9);
    EXPECT_EQ(custom.minSamplesForForgetting, 7);
}

TEST(SendspinTimeFilter, followsTheWorkedExample)
{
    SendspinTimeFilter filter;
    // The first update takes the measurement as the offset; covariance = (maxErrorScale ·
    // maxError)² = (0.5 · 200)² = 10000, so error() = 100.
    filter.update(1000, 200, 1'000'000);
    EXPECT_EQ(filter.offset, 1000);
    EXPECT_EQ(filter.offsetCovariance, 10000);
    EXPECT_EQ(filter.error(), 100);

    filter.update(1010, 200, 2'000'000);
    EXPECT_EQ(filter.offset, 1010);
    // Drift from the first two: (1010 − 1000) / 1'000'000 µs = 1e-5.
    expectNear(filter.drift, 1e-5);
    expectNear(filter.driftCovariance, 2e-8);
    EXPECT_FALSE(filter.useDrift);

    filter.update(1020, 200, 3'000'000);
    expectNear(filter.offset, 1020);
    expectNear(filter.drift, 1e-5);
    expectNear(filter.offsetCovariance, 7500);
    expectNear(filter.offsetDriftCovariance, 0.005);
    expectNear(filter.driftCovariance, 1.00000001e-8);
    EXPECT_EQ(filter.count, 3);
    EXPECT_EQ(filter.lastUpdate, 3'000'000);
    EXPECT_FALSE(filter.useDrift);

    // With drift unused, client time = server time − offset: 5000 − 1020 = 3980.
    EXPECT_EQ(filter.computeClientTime(5000), 3980);
    EXPECT_EQ(filter.computeClientTime(-5000), -6020);
    // Values up to 2⁵³ − 1 are exact as doubles, so the subtraction must come out exact across
    // that whole range.
    for (const qint64 s : {qint64(0), qint64(1) << 52, -(qint64(1) << 52) + 1, qint64(9007199254740991)})
        EXPECT_EQ(filter.computeClientTime(s), s - 1020) << s;
    EXPECT_EQ(filter.computeServerTime(3980), 5000);

    // Ignored: no newer than the last sample, or a maxError below 1.
    const SendspinTimeFilter before = filter;
    // The first update repeats lastUpdate; the next two have maxErrors 0 and −3, below 1.
    filter.update(5, 200, 3'000'000);
    filter.update(5, 0, 4'000'000);
    filter.update(5, -3, 4'000'000);
    EXPECT_EQ(filter, before);

    filter.reset();
    EXPECT_EQ(filter, SendspinTimeFilter());
}

TEST(SendspinTimeFilter, roundsHalvesAwayFromZero)
{
    SendspinTimeFilter filter;
    filter.offset = 2.5;
    // 5 − 2.5 = 2.5 rounds to 3, and 0 − 2.5 = −2.5 rounds to −3.
    EXPECT_EQ(filter.computeClientTime(5), 3);
    EXPECT_EQ(filter.computeClientTime(0), -3);
    EXPECT_EQ(filter.computeServerTime(0), 3);
}

TEST(SendspinTimeFilter, usesTheDriftOnceItIsSignificant)
{
    SendspinTimeFilter filter;
    // 100 ppm, measured to ±1 µs every second.
    for (qint64 second = 1; second <= 4; ++second)
        filter.update(500 + second * 100, 2, second * 1'000'000);
    EXPECT_TRUE(filter.useDrift);
    expectNear(filter.drift, 1e-4);
    // s = c + offset + d·(c − lastUpdate), inverted.
    const qint64 local = 10'000'000;
    const qint64 server = filter.computeServerTime(local);
    // offset 900 plus 1e-4 × (10'000'000 − 4'000'000) = 600.
    EXPECT_EQ(server, local + 900 + 600);
    EXPECT_EQ(filter.computeClientTime(server), local);
}

TEST(SendspinTimeFilter, inflatesNoCovarianceBeforeTheHundredAndFirstSample)
{
    // Covariances do not depend on the measurements, except through forgetting: a filter fed
    // steady measurements and one fed residuals of 10⁶ × maxError agree until forgetting acts.
    SendspinTimeFilter steady;
    SendspinTimeFilter wild;
    const auto covariances = [](const SendspinTimeFilter& f) {
        return std::tuple(f.offsetCovariance, f.offsetDriftCovariance, f.driftCovariance);
    };
    // Alternating residuals of ±1e8 µs against maxError 100 leave the covariances identical to the
    // steady filter's through sample 100 (minSamplesForForgetting); at sample 101 forgetting
    // inflates them and the count is expected at 100.
    for (int n = 1; n <= 101; ++n) {
        const qint64 time = qint64(n) * 1'000'000;
        steady.update(1000, 100, time);
        wild.update(n % 2 == 0 ? 100'000'000 : -100'000'000, 100, time);
        if (n <= 100) {
            ASSERT_EQ(covariances(steady), covariances(wild)) << "sample " << n;
        } else {
            EXPECT_EQ(wild.count, 100);
            EXPECT_GT(wild.offsetCovariance, steady.offsetCovariance);
            EXPECT_GT(wild.driftCovariance, steady.driftCovariance);
        }
    }
}

TEST(SendspinTimeFilter, saturatesConversionsOfAbsurdTimes)
{
    SendspinClockState state;
    state.finish(burstOf({{0, minimum, minimum, 10}})); // measurement INT64_MIN
    ASSERT_EQ(state.acceptedSamples, 1);
    const SendspinTimeFilter& filter = state.filter;
    // The offset is the measurement, −2⁶³ exactly.
    EXPECT_EQ(filter.offset, -0x1p63);
    // maximum + 2⁶³ saturates to maximum, minimum + 2⁶³ is exactly 0, and 0 + 2⁶³ again saturates.
    EXPECT_EQ(filter.computeClientTime(maximum), maximum);
    EXPECT_EQ(filter.computeClientTime(minimum), 0);
    EXPECT_EQ(filter.computeClientTime(0), maximum);
    // maximum − 2⁶³ = −1.
    EXPECT_EQ(filter.computeServerTime(maximum), -1);
    EXPECT_EQ(filter.computeServerTime(minimum), minimum);
    // maxError 5 scaled by 0.5 gives 2.5, so variance 6.25; √6.25 = 2.5 rounds away from zero to
    // 3.
    EXPECT_EQ(filter.error(), 3); // √6.25

    // Further absurd samples, at absurd times: every result is some qint64, never undefined.
    state.finish(burstOf({{20, maximum, maximum, 30}}));
    state.finish(burstOf({{minimum, maximum, maximum, maximum}}));
    state.finish(burstOf({{40, minimum, maximum, maximum - 1}}));
    for (const qint64 time : {minimum, maximum, qint64(0)}) {
        (void)state.filter.computeClientTime(time);
        (void)state.filter.computeServerTime(time);
    }
    (void)state.filter.error();

    // A first sample far in the past makes dt overflow.
    SendspinTimeFilter early;
    early.lastUpdate = minimum + 1;
    early.count = 1;
    early.offsetCovariance = 1;
    // dt = maximum − (minimum + 1) does not fit in qint64.
    early.update(0, 1, maximum);
    EXPECT_EQ(early.lastUpdate, maximum);
    EXPECT_EQ(early.computeServerTime(minimum), minimum);
}

TEST(SendspinTimeFilter, aDriftOfMinusOneGivesABoundNeverATrap)
{
    SendspinTimeFilter filter;
    filter.offsetCovariance = 1;
    filter.drift = -1;
    filter.useDrift = true;
    filter.lastUpdate = 100;
    EXPECT_EQ(filter.computeClientTime(200), maximum); // 100 / 0
    EXPECT_EQ(filter.computeClientTime(0), minimum);   // −100 / 0
    EXPECT_EQ(filter.computeClientTime(100), minimum); // 0 / 0
    EXPECT_EQ(filter.computeServerTime(maximum), -1); // maximum + round(−(maximum − 100))

    filter.offsetCovariance = -4;
    // A negative variance and one whose square root (1e150) exceeds qint64 both report the largest
    // possible error.
    EXPECT_EQ(filter.error(), maximum);
    filter.offsetCovariance = 1e300;
    EXPECT_EQ(filter.error(), maximum);
}

TEST(SendspinBurstDriver, runsBurstsBackToBackUntilConvergedThenEveryTenSeconds)
{
    SendspinExchangeModel model({.driftPPM = 0, .seed = 3});
    SendspinClockState state;
    SendspinBurstDriver driver(model, state, 1'000'000);
    // No burst can end at its own start time, so none is finished yet.
    driver.advanceTo(1'000'000);
    EXPECT_EQ(driver.finishedBursts(), 0);
    // A burst of 8 exchanges takes 8 to 40 ms, so two back-to-back bursts end well before 1.2 s;
    // the second is the second accepted sample and converges the state.
    driver.advanceTo(1'200'000); // a burst takes 8 × 1 to 5 ms
    EXPECT_EQ(driver.finishedBursts(), 2);
    EXPECT_TRUE(state.isConverged());
    // The third burst starts 10 s after the second ends, somewhat past 11 s.
    driver.advanceTo(11'000'000);
    EXPECT_EQ(driver.finishedBursts(), 2);
    driver.advanceTo(11'200'000);
    EXPECT_EQ(driver.finishedBursts(), 3);
    driver.advanceTo(56'000'000); // bursts 4 to 7 at about 21, 31, 41 and 51 s
    EXPECT_EQ(driver.finishedBursts(), 7);
}

TEST(SendspinExchangeModel, convertsBothWaysAndDrawsTheSameExchangesForASeed)
{
    SendspinExchangeModel a({.driftPPM = 200, .seed = 9});
    SendspinExchangeModel b({.driftPPM = 200, .seed = 9});
    // 200 ppm of 1e9 µs is 2e5 µs.
    EXPECT_DOUBLE_EQ(a.serverMicros(1e9), 1.7e15 + 1e9 + 2e5);
    EXPECT_NEAR(a.trueLocal(a.serverMicros(123456789.0)), 123456789.0, 0.5);
    for (int i = 0; i < 100; ++i) {
        const SendspinClockSample x = a.exchange(i * 10'000);
        EXPECT_EQ(x, b.exchange(i * 10'000));
        // Two legs of at least 500 µs give a round trip of at least 1000; at most 2 × (500 + 2000)
        // + 200 = 5200.
        EXPECT_GE(x.t4 - x.t1, 1000);
        EXPECT_LE(x.t4 - x.t1, 5200);
        // Processing time is never negative and the server clock runs forward, so t3 never
        // precedes t2.
        EXPECT_GE(x.t3, x.t2);
    }
}

TEST(SendspinTimeFilter, turnsADriftOfTwoHundredPPMOnFromAboutTheThirdSample)
{
    for (const double ppm : {-200.0, 200.0}) {
        for (std::uint64_t seed = 1; seed <= 5; ++seed) {
            SendspinExchangeModel model({.driftPPM = ppm, .seed = seed});
            SendspinClockState state;
            SendspinBurstDriver driver(model, state, 0);
            int firstUse = 0;
            // Steps local time in 100 ms increments up to 300 s and records how many samples had
            // been accepted when the filter first turned drift on.
            for (qint64 c = 0; c <= 300'000'000 && firstUse == 0; c += 100'000) {
                driver.advanceTo(c);
                if (state.filter.useDrift)
                    firstUse = state.acceptedSamples;
            }
            EXPECT_GE(firstUse, 3) << ppm << " ppm, seed " << seed;
            EXPECT_LE(firstUse, 5) << ppm << " ppm, seed " << seed;
            EXPECT_NEAR(state.filter.drift, ppm * 1e-6, 100e-6) << ppm << " ppm, seed " << seed;
        }
    }
}

} // namespace
