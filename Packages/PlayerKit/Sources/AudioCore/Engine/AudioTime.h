// A point on an audio timeline: a sample time at a rate, a host time, or both, each with its own
// validity. Host time is std::chrono::steady_clock in nanoseconds since its epoch, the clock the
// stream input uses.
#pragma once

#include <QtGlobal>
#include <chrono>

namespace AudioCore {

struct AudioTime {
    qint64 sampleTime = 0; // frames
    qint64 hostTime = 0; // nanoseconds of steady_clock
    double sampleRate = 0; // hertz; 0 when only a host time is known
    bool sampleTimeValid = false;
    bool hostTimeValid = false;

    static AudioTime fromSampleTime(qint64 sampleTime, double sampleRate)
    {
        return {sampleTime, 0, sampleRate, true, false};
    }
    static AudioTime fromHostTime(qint64 hostTime) { return {0, hostTime, 0, false, true}; }
    static AudioTime from(qint64 sampleTime, double sampleRate, qint64 hostTime)
    {
        return {sampleTime, hostTime, sampleRate, true, true};
    }

    bool isSampleTimeValid() const { return sampleTimeValid; }
    bool isHostTimeValid() const { return hostTimeValid; }

    static qint64 hostTimeOf(std::chrono::steady_clock::time_point point)
    {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(point.time_since_epoch()).count();
    }
    static std::chrono::steady_clock::time_point timePointOf(qint64 hostTime)
    {
        return std::chrono::steady_clock::time_point(std::chrono::nanoseconds(hostTime));
    }

    bool operator==(const AudioTime&) const = default;
};

} // namespace AudioCore
