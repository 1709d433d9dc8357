// One time exchange: t1 the local time client/time left, t2 and t3 the server's receive and send
// times from server/time, t4 the local time the reply was handled; all µs.
//
// The derived values take server-controlled times, so they are computed exactly in 128 bits,
// halved toward zero and clamped into qint64: equal to the plain 64-bit results whenever those
// fit, never undefined for absurd times.
#pragma once

#include <QtGlobal>

namespace SendspinKit {

struct SendspinClockSample {
    qint64 t1 = 0;
    qint64 t2 = 0;
    qint64 t3 = 0;
    qint64 t4 = 0;

    // ((t2 − t1) + (t3 − t4)) / 2: server clock minus local clock.
    qint64 measurement() const;
    // ((t4 − t1) − (t3 − t2)) / 2: half the round trip without the server's processing time.
    qint64 maxError() const;

    bool operator==(const SendspinClockSample&) const = default;
};

} // namespace SendspinKit
