/*
 * Implements the two-state filter. update() advances lastUpdate, seeds the offset from the first
 * sample and the drift from the second, and then predicts and corrects. The conversions read
 * offset, drift and lastUpdate without changing them. Saturating integer helpers and checked
 * rounding keep outside times from causing undefined behaviour.
 */
#include "SendspinKit/Clock/SendspinTimeFilter.h"

#include "Support/CheckedNumbers.h"

#include <cmath>
#include <limits>

namespace SendspinKit {

namespace {

constexpr qint64 int64Min = std::numeric_limits<qint64>::min();
constexpr qint64 int64Max = std::numeric_limits<qint64>::max();

qint64 saturatingSubtract(qint64 a, qint64 b)
{
    qint64 result = 0;
    // On overflow, the sign of b decides the bound: subtracting a negative number can only
    // overflow upward.
    if (__builtin_sub_overflow(a, b, &result))
        return b < 0 ? int64Max : int64Min;
    return result;
}

qint64 saturatingAdd(qint64 a, qint64 b)
{
    qint64 result = 0;
    if (__builtin_add_overflow(a, b, &result))
        return b > 0 ? int64Max : int64Min;
    return result;
}

// Rounded half away from zero; at or beyond ±2⁶³ the nearest bound; NaN the smallest time.
qint64 roundedTime(double value)
{
    return Support::roundedInt<qint64>(value, int64Min, int64Max).value_or(int64Min);
}

} // namespace

SendspinTimeFilter::SendspinTimeFilter() : SendspinTimeFilter(Config{}) {}

SendspinTimeFilter::SendspinTimeFilter(const Config& config)
    : processVariance(config.processStdDev * config.processStdDev),
      driftProcessVariance(config.driftProcessStdDev * config.driftProcessStdDev),
      forgetVarianceFactor(config.forgetFactor * config.forgetFactor),
      adaptiveForgettingCutoff(config.adaptiveCutoff),
      driftSignificanceThresholdSquared(config.driftSignificanceThreshold *
                                        config.driftSignificanceThreshold),
      maxErrorScale(config.maxErrorScale), minSamplesForForgetting(config.minSamples)
{
    // The constructor fills only the configuration; reset() sets every state field.
    reset();
}

void SendspinTimeFilter::update(qint64 measurement, qint64 maxError, qint64 timeAdded)
{
    // Equal times are dropped too, which keeps dt positive and nonzero for every division by it
    // below.
    if (timeAdded <= lastUpdate || maxError < 1)
        return;
    const double dt = static_cast<double>(saturatingSubtract(timeAdded, lastUpdate));
    lastUpdate = timeAdded;
    const double dtSquared = dt * dt;
    const double m = static_cast<double>(measurement);
    const double scaledError = maxErrorScale * static_cast<double>(maxError);
    // R is the measurement variance: maxError 1000 with scale 0.5 gives a deviation of 500, so R =
    // 250000.
    const double R = scaledError * scaledError;

    if (count <= 0) {
        count += 1;
        offset = m;
        offsetCovariance = R;
        drift = 0;
        return;
    }
    if (count == 1) {
        count = 2;
        // Drift comes from two points: offsets 100 and then 300, taken 1000 µs apart, give 0.2 per
        // µs. Its variance is the sum of both offsets' variances divided by dt².
        drift = (m - offset) / dt;
        offset = m;
        driftCovariance = (R + offsetCovariance) / dtSquared;
        offsetCovariance = R;
        return;
    }

    // Prediction with the current drift.
    const double predictedOffset = offset + drift * dt;
    // The covariance is carried through the constant-drift model, plus offset process noise that
    // grows linearly with dt.
    double P00 = offsetCovariance + 2 * offsetDriftCovariance * dt + driftCovariance * dtSquared +
                 processVariance * dt;
    double P01 = offsetDriftCovariance + driftCovariance * dt;
    double P11 = driftCovariance + driftProcessVariance * dt;
    const double residual = m - predictedOffset;

    // Adaptive forgetting, armed only once count has reached the cap.
    if (count < minSamplesForForgetting) {
        count += 1;
    } else if (adaptiveForgettingCutoff * static_cast<double>(maxError) < std::abs(residual)) {
        // A residual beyond cutoff × maxError inflates every covariance, so the gains rise and the
        // filter follows a jump faster.
        P00 *= forgetVarianceFactor;
        P01 *= forgetVarianceFactor;
        P11 *= forgetVarianceFactor;
    }

    // Correction, with the one reciprocal of S.
    const double S = R + P00;
    const double inverseS = 1 / S;
    const double K0 = P00 * inverseS;
    const double K1 = P01 * inverseS;
    // The gains are applied to the residual, and the covariance becomes (I − K·H)·P, with H
    // picking out the offset.
    offset = predictedOffset + K0 * residual;
    drift = drift + K1 * residual;
    offsetCovariance = P00 - K0 * P00;
    offsetDriftCovariance = P01 - K1 * P00;
    driftCovariance = P11 - K1 * P01;

    // False when either side is NaN.
    useDrift = driftCovariance * driftSignificanceThresholdSquared < drift * drift;
}

void SendspinTimeFilter::reset()
{
    count = 0;
    lastUpdate = 0;
    offset = 0;
    drift = 0;
    // An infinite offset variance stands for "no sample yet"; error() reports it as unknown.
    offsetCovariance = std::numeric_limits<double>::infinity();
    offsetDriftCovariance = 0;
    driftCovariance = 0;
    useDrift = false;
}

qint64 SendspinTimeFilter::computeClientTime(qint64 serverMicros) const
{
    // This inverts computeServerTime: solving c + offset + d·(c − lastUpdate) = s for c gives the
    // division by 1 + d.
    const double d = useDrift ? drift : 0;
    return roundedTime((static_cast<double>(serverMicros) - offset +
                        d * static_cast<double>(lastUpdate)) /
                       (1 + d));
}

qint64 SendspinTimeFilter::computeServerTime(qint64 localMicros) const
{
    const double d = useDrift ? drift : 0;
    // Local times far from lastUpdate saturate instead of overflowing.
    const double sinceUpdate = static_cast<double>(saturatingSubtract(localMicros, lastUpdate));
    return saturatingAdd(localMicros, roundedTime(offset + d * sinceUpdate));
}

qint64 SendspinTimeFilter::error() const
{
    if (!std::isfinite(offsetCovariance))
        return int64Max;
    const double deviation = std::sqrt(offsetCovariance);
    // The square root of a negative covariance is NaN, which is also reported as unknown.
    if (std::isnan(deviation))
        return int64Max;
    return Support::roundedInt<qint64>(deviation, int64Min, int64Max).value_or(int64Max);
}

} // namespace SendspinKit
