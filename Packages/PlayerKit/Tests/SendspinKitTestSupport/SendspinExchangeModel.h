// A server clock and a network, as data, for the clock synchronisation's tests and benchmark.
//
// The server clock, against local time c (µs): S(c) = offset0 + c + ppm·10⁻⁶·(c − c0). The
// default offset0 of 1.7·10¹⁵ µs is a server counting Unix-epoch µs against a local uptime clock.
// Each leg of an exchange takes baseDelay + U[0, jitter), the server holds the request for
// U[0, processing); all drawn from a std::mt19937_64 seeded with `seed`, so a seed always gives
// the same exchanges. One exchange from local t1:
//     t2 = round(S(t1 + d1)), t3 = round(S(t1 + d1 + p)), t4 = round(t1 + d1 + p + d2).
#pragma once

#include "SendspinKit/Clock/SendspinClockSample.h"

#include <QtGlobal>

#include <cstdint>
#include <random>

namespace SendspinKitTestSupport {

class SendspinExchangeModel {
public:
    struct Parameters {
        double driftPPM = 0;
        double offset0Micros = 1.7e15;
        double c0Micros = 0;
        double baseDelayMicros = 500;
        double jitterMicros = 2000;
        double processingMicros = 200;
        std::uint64_t seed = 1;
    };

    explicit SendspinExchangeModel(const Parameters& parameters);

    const Parameters& parameters() const { return parameters_; }

    // S(c), the server time at local time c.
    double serverMicros(double localMicros) const;
    // The local time at which the server clock reads s: the inverse of S.
    double trueLocal(double serverMicros) const;

    // One exchange started at local t1; draws three numbers.
    SendspinKit::SendspinClockSample exchange(qint64 t1);

private:
    double uniform(double width);

    Parameters parameters_;
    double rate_; // ppm·10⁻⁶
    std::mt19937_64 random_;
};

} // namespace SendspinKitTestSupport
