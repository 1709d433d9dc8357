// A two-state Kalman filter (offset and drift of the server clock against the local one, µs)
// fed one measurement per burst, and the conversions between server and local time.
//
//     no sample (count 0) ──▶ offset known (1) ──▶ drift known (2, useDrift false)
//       ──▶ counting to minSamplesForForgetting, useDrift recomputed on every sample
//       ──▶ at the cap: adaptive forgetting armed.            reset() ──▶ no sample
//
// Everything runs in double, in the order written in update(), so results are reproducible to
// the bit; no fast-math. Server times are outside input: every integer difference saturates and
// every conversion of a double to qint64 is checked (NaN gives INT64_MIN, a time that is always
// late; beyond ±2⁶³ gives the nearest bound). A filter fed absurd samples may hold absurd
// values, but no operation is ever undefined.
//
// A plain value without locks; the fields are public so the owner can inspect its state.
#pragma once

#include <QtGlobal>

namespace SendspinKit {

struct SendspinTimeFilter {
    struct Config {
        double processStdDev = 0.0;         // offset process noise (variance per µs)
        double driftProcessStdDev = 1e-11;  // drift process noise
        double forgetFactor = 2.0;          // covariance inflation on a surprise (squared)
        double adaptiveCutoff = 3.0;        // a residual above this × maxError is a surprise
        int minSamples = 100;               // accepted samples before forgetting may act
        double driftSignificanceThreshold = 2.0; // standard deviations before drift is used
        double maxErrorScale = 0.5;         // maxError × this is the measurement's deviation
    };

    double processVariance = 0;
    double driftProcessVariance = 0;
    double forgetVarianceFactor = 0;
    double adaptiveForgettingCutoff = 0;
    double driftSignificanceThresholdSquared = 0;
    double maxErrorScale = 0;
    int minSamplesForForgetting = 0;
    qint64 lastUpdate = 0;      // local µs of the last accepted sample
    double offset = 0;          // server − local, µs, at lastUpdate
    double drift = 0;           // change of the offset per local µs
    double offsetCovariance = 0;
    double offsetDriftCovariance = 0;
    double driftCovariance = 0;
    bool useDrift = false;
    int count = 0;              // accepted samples, capped at minSamplesForForgetting

    // The default configuration.
    SendspinTimeFilter();
    explicit SendspinTimeFilter(const Config& config);

    // One measurement (server − local, µs) with its bound, taken at local time `timeAdded`.
    // Ignored when timeAdded ≤ lastUpdate or maxError < 1.
    void update(qint64 measurement, qint64 maxError, qint64 timeAdded);
    // Back to no sample; the configuration stays.
    void reset();

    // Server µs to local µs: round((s − offset + d·lastUpdate) / (1 + d)), d the drift while it
    // is used, halves away from zero. Before any sample it returns s.
    qint64 computeClientTime(qint64 serverMicros) const;
    // Local µs to server µs: c + round(offset + d·(c − lastUpdate)).
    qint64 computeServerTime(qint64 localMicros) const;
    // The offset's standard deviation in µs, rounded; INT64_MAX before the first sample.
    qint64 error() const;

    bool operator==(const SendspinTimeFilter&) const = default;
};

} // namespace SendspinKit
