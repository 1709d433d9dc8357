// What a progressive feeder tells its owner, from the feeder's own thread.
#pragma once

#include <QtGlobal>
#include <exception>

namespace AudioCore {

struct ProgressiveFeederEvent {
    enum class Kind {
        reachedEnd, // the reader delivered its last frames; framesProduced is the run's total
        failed, // the run ended with `error` while not cancelled
        started, // the run's first buffer is queued at the node
        stalled, // after the start, a read waits for bytes with nothing ordinary left queued
        resumed, // a buffer was queued after a stall
        scheduledLast, // the run's last buffer is queued
    };

    Kind kind = Kind::started;
    qint64 framesProduced = 0; // reachedEnd, in client frames
    std::exception_ptr error; // failed

    static ProgressiveFeederEvent reachedEnd(qint64 frames) { return {Kind::reachedEnd, frames, {}}; }
    static ProgressiveFeederEvent failed(std::exception_ptr error) { return {Kind::failed, 0, error}; }
    static ProgressiveFeederEvent of(Kind kind) { return {kind, 0, {}}; }
};

} // namespace AudioCore
