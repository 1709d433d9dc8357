/*
 * Runs one thread that scans the registered segments in order and stops at the first whose fill()
 * moves something on, then starts the scan again from the front, so earlier segments are topped up
 * before later ones. Wakeups are an atomic counter the thread waits on instead of a condition
 * variable, so wake() never takes a lock. Each successful fill raises a progress count under its
 * own mutex and notifies waiters; waitForProgress blocks on that count.
 */
#include "AudioCore/Engine/DecodeWorker.h"

#include "AudioCore/Engine/SegmentStream.h"

#include <pthread.h>

namespace AudioCore {

DecodeWorker::DecodeWorker(Finished finished) : finished_(std::move(finished))
{
    // thread_ is the last member, so finished_ and every other member already exist when run()
    // starts using them.
    thread_ = std::thread([this] {
        pthread_setname_np(pthread_self(), "tv-decode");
        run();
    });
}

DecodeWorker::~DecodeWorker()
{
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
    }
    // Bumps the counter so a worker asleep in wait() returns and sees quit_.
    wake();
    thread_.join();
}

void DecodeWorker::add(std::shared_ptr<SegmentStream> segment)
{
    {
        std::lock_guard lock(mutex_);
        segments_.push_back(std::move(segment));
    }
    wake();
}

void DecodeWorker::wake()
{
    // Release pairs with the acquire load in run(), so the list change made before this call is
    // visible to the next scan.
    wakeups_.fetch_add(1, std::memory_order_release);
    wakeups_.notify_one();
}

quint64 DecodeWorker::progress() const
{
    std::lock_guard lock(progressMutex_);
    return progress_;
}

bool DecodeWorker::waitForProgress(quint64 seen, std::chrono::steady_clock::time_point deadline)
{
    std::unique_lock lock(progressMutex_);
    return progressChanged_.wait_until(lock, deadline, [&] { return progress_ != seen; });
}

void DecodeWorker::run()
{
    std::vector<std::shared_ptr<SegmentStream>> pass;
    for (;;) {
        // Read before the scan, so a wake() that lands during the scan changes the value and the
        // wait below returns at once instead of sleeping past it.
        const quint32 seen = wakeups_.load(std::memory_order_acquire);
        {
            std::lock_guard lock(mutex_);
            if (quit_)
                return;
            std::erase_if(segments_, [](const auto& segment) { return !segment->wantsDecoding(); });
            // A copy, so fill() runs without mutex_ and add() is never held up by decoding.
            pass = segments_;
        }
        bool moved = false;
        for (const auto& segment : pass) {
            if (!segment->fill())
                continue;
            moved = true;
            if (segment->isFinished())
                finished_(segment);
            {
                std::lock_guard lock(progressMutex_);
                ++progress_;
            }
            progressChanged_.notify_all();
            // Start again from the earliest segment, which plays first.
            break;
        }
        pass.clear();
        // The thread sleeps only after a full pass in which no segment moved; after a success it
        // scans again at once.
        if (!moved)
            wakeups_.wait(seen, std::memory_order_acquire);
    }
}

} // namespace AudioCore
