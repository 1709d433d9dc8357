// The decode thread ("tv-decode"): fills the rings of the scheduled file segments in schedule
// order, topping up the earliest first, so the next track is prefilled while the current one
// plays. Sleeps while every ring is full or finished; the render thread wakes it without
// locking after it has read from a ring.
#pragma once

#include <QtGlobal>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace AudioCore {

class SegmentStream;

class DecodeWorker {
public:
    // Called on the worker when a segment's decoder has reached its end.
    using Finished = std::function<void(const std::shared_ptr<SegmentStream>&)>;

    explicit DecodeWorker(Finished finished);
    ~DecodeWorker();
    DecodeWorker(const DecodeWorker&) = delete;
    DecodeWorker& operator=(const DecodeWorker&) = delete;

    // Any thread but the render thread.
    void add(std::shared_ptr<SegmentStream> segment);
    // Any thread, the render thread included: never locks or allocates.
    void wake();

    // The count of filling passes that moved something on; waitForProgress waits until it
    // differs from `seen`, at most until `deadline`. Not for the render thread.
    quint64 progress() const;
    bool waitForProgress(quint64 seen, std::chrono::steady_clock::time_point deadline);

private:
    void run();

    Finished finished_;
    std::mutex mutex_;
    std::vector<std::shared_ptr<SegmentStream>> segments_;
    bool quit_ = false;
    std::atomic<quint32> wakeups_{0};
    mutable std::mutex progressMutex_;
    std::condition_variable progressChanged_;
    quint64 progress_ = 0;
    std::thread thread_;
};

} // namespace AudioCore
