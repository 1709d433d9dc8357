/*
 * next records delivery sizes and stalls from successive write counts. It advances the previous
 * position by elapsed time × sampleRate, carrying fractions between calls. It falls back to a
 * fixed distance behind the writer when that advance leaves the readable band, and jumps to the
 * write count after a stall.
 */
#include "AudioCore/Analyzer/VisReadCursor.h"

#include "Support/CheckedNumbers.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace AudioCore {

VisReadCursor::VisReadCursor(qint64 window, qint64 readable)
    : window_(window), readable_(readable), largestDelivery_(window)
{
}

std::optional<qint64> VisReadCursor::next(qint64 writeCount, double elapsed, double sampleRate)
{
    const double dt = std::isfinite(elapsed) && elapsed > 0 ? elapsed : 0.0;
    const qint64 w = writeCount;
    // The first call after a reset only records the count.
    if (lastWriteCount_) {
        if (w > *lastWriteCount_) {
            largestDelivery_ = std::max(largestDelivery_, w - *lastWriteCount_);
            stalledSeconds_ = 0;
        } else {
            stalledSeconds_ += dt;
        }
    }
    lastWriteCount_ = w;
    if (w < window_)
        return std::nullopt;

    // At 44100 Hz the slack is 882 samples.
    const qint64 slack = Support::checkedInt<qint64>(sampleRate * slackSeconds).value_or(0);
    // Example: readable 24576 and window 1024 allow at most 23552 behind; a largest delivery of
    // 1024 plus 882 slack gives 1906.
    const qint64 behind = std::min(readable_ - window_, largestDelivery_ + slack);
    const qint64 target = w - behind;

    // The carry keeps fractions: 1/144 s at 44100 Hz is 306.25 samples, so 306 advances and 0.25
    // is carried.
    const double advance = dt * sampleRate + carry_;
    const qint64 step = Support::roundedInt<qint64>(advance, std::numeric_limits<qint64>::min(),
                                                   std::numeric_limits<qint64>::max())
                            .value_or(0);
    carry_ = advance - double(step);

    qint64 candidate = position_.value_or(target) + step;
    // Too close to the writer, or a window start older than readable allows, resets to target.
    if (candidate > w - slack || candidate < w - readable_ + window_)
        candidate = target;

    qint64 result;
    // With a largest delivery of 1024, a stall longer than 2048 samples' worth (about 46 ms at
    // 44100 Hz) jumps to the newest sample.
    if (sampleRate * stalledSeconds_ > 2.0 * double(largestDelivery_))
        result = w;
    else if (w - candidate > behind + largestDelivery_ + slack)
        result = target;
    else
        result = candidate;
    // The result never lies below window, so the ring copy never sees an end below its count.
    position_ = std::max(window_, result);
    return position_;
}

void VisReadCursor::reset()
{
    position_.reset();
    lastWriteCount_.reset();
    stalledSeconds_ = 0;
    carry_ = 0;
}

} // namespace AudioCore
