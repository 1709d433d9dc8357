// Bounds the end of the process once quitting has begun. After "quitting" the last saves run,
// the event loop ends and the destructors and Qt's own teardown join every thread the program
// owns (the global thread pool, the serial executors, the decoder and writer threads). A thread
// stuck in a system call that never returns (open() of a FIFO, a hung network file system) would
// hold that join, and so the process, forever, and the next launch would start a second player.
//
// arm() starts a watcher thread. When disarm() has not come within `bound`, the watcher logs one
// line naming the threads still alive, abandons them and ends the process with the status given
// to arm(), running no further destructors (their joins are what is stuck). Everything the quit
// writes (layout, queue, settings) is written before the loop ends and replaces its file whole,
// so nothing is left half-written.
//
//   idle ──arm(status)──▶ armed ──disarm() | destructor──▶ idle (the watcher ends at once)
//                           └──bound passes──▶ exit(status)
//
// Any thread may call arm(); a second arm() while armed keeps the first deadline. The
// destructor disarms.
#pragma once

#include <QStringList>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace Tavlen {

class ExitWatchdog {
public:
    // Ends the process; std::_Exit in production, a recorder in tests.
    using Exit = std::function<void(int status)>;

    // The whole of the quit after "quitting": the last saves, the Sendspin shutdown (0.5 s) and
    // the teardown.
    static constexpr std::chrono::milliseconds standardBound{3000};

    explicit ExitWatchdog(std::chrono::milliseconds bound = standardBound, Exit exit = {});
    ~ExitWatchdog();

    ExitWatchdog(const ExitWatchdog&) = delete;
    ExitWatchdog& operator=(const ExitWatchdog&) = delete;

    void arm(int status);
    // Stops the watcher; returns once it has ended (at once unless it is exiting).
    void disarm();

    // The names of this process's threads other than the calling one, as the kernel lists them.
    static QStringList otherThreadNames();

private:
    void watch(std::chrono::steady_clock::time_point deadline, int status);

    const std::chrono::milliseconds bound_;
    const Exit exit_;
    std::mutex mutex_;
    std::condition_variable disarmed_;
    bool armed_ = false;
    std::thread watcher_;
};

} // namespace Tavlen
