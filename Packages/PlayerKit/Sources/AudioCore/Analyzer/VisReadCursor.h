// Decides, on each display tick, where the analysed window ends, so that reading advances with
// the clock instead of jumping to the newest samples whenever a burst arrives. It stays behind
// the write count by the largest delivery seen plus a small slack, resynchronises when it falls
// too far behind or would read samples that may be overwritten, and jumps to the newest sample
// once no samples arrived for longer than two deliveries' worth. Main thread only.
#pragma once

#include <QtGlobal>
#include <optional>

namespace AudioCore {

class VisReadCursor {
public:
    // window: samples per analysis window; readable: how far behind the write count a window's
    // start may lie and still be read.
    VisReadCursor(qint64 window, qint64 readable);

    qint64 window() const { return window_; }
    qint64 readable() const { return readable_; }
    std::optional<qint64> position() const { return position_; }
    // The largest step of the write count between two calls; starts at `window`, only grows.
    qint64 largestDelivery() const { return largestDelivery_; }

    double slackSeconds = 0.02;

    // The window end (a write count) to analyse now, or nothing before a whole window was
    // written. elapsed: seconds since the previous call; a negative or non-finite value counts
    // as 0. sampleRate: samples per second, above 0.
    std::optional<qint64> next(qint64 writeCount, double elapsed, double sampleRate);

    // Forgets the position and the last write count; keeps largestDelivery.
    void reset();

private:
    qint64 window_;
    qint64 readable_;
    std::optional<qint64> position_;
    qint64 largestDelivery_;
    std::optional<qint64> lastWriteCount_;
    double stalledSeconds_ = 0;
    double carry_ = 0; // fraction of a sample left over by the last advance
};

} // namespace AudioCore
