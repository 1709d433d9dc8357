/*
 * Evaluates the header's clock formula and draws the network delays. exchange() draws d1, p and d2
 * in that fixed order, so the exchanges a seed gives depend on the order in which they are
 * started.
 */
#include "SendspinKitTestSupport/SendspinExchangeModel.h"

#include <cmath>

namespace SendspinKitTestSupport {

SendspinExchangeModel::SendspinExchangeModel(const Parameters& parameters)
    : parameters_(parameters), rate_(parameters.driftPPM * 1e-6), random_(parameters.seed)
{
}

double SendspinExchangeModel::serverMicros(double localMicros) const
{
    return parameters_.offset0Micros + localMicros + rate_ * (localMicros - parameters_.c0Micros);
}

double SendspinExchangeModel::trueLocal(double serverMicros) const
{
    // With driftPPM 200, offset0 1.7e15 and c0 0, S(1e9) = 1.7e15 + 1e9 + 2e5; here (1e9 + 2e5) /
    // 1.0002 gives back 1e9.
    return parameters_.c0Micros +
           (serverMicros - parameters_.offset0Micros - parameters_.c0Micros) / (1 + rate_);
}

double SendspinExchangeModel::uniform(double width)
{
    // The top 53 bits as a double in [0, 1): independent of the library's distributions, so a
    // seed gives the same numbers everywhere.
    const double unit = static_cast<double>(random_() >> 11) * 0x1.0p-53;
    return unit * width;
}

SendspinKit::SendspinClockSample SendspinExchangeModel::exchange(qint64 t1)
{
    const double d1 = parameters_.baseDelayMicros + uniform(parameters_.jitterMicros);
    const double p = uniform(parameters_.processingMicros);
    const double d2 = parameters_.baseDelayMicros + uniform(parameters_.jitterMicros);
    const double start = static_cast<double>(t1);
    // t1 is returned as given; the server times and t4 are rounded with llround, which rounds
    // halves away from zero.
    return {t1, std::llround(serverMicros(start + d1)), std::llround(serverMicros(start + d1 + p)),
            std::llround(start + d1 + p + d2)};
}

} // namespace SendspinKitTestSupport
