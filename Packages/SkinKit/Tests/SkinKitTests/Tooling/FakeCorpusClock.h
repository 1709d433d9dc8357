// A corpus clock the test moves by hand, and whose sleep blocks until the test lets the sleeper
// go: the watchdog makes exactly the polls the test asks for, and nothing waits for real.
//
//   clock->advance(10.5);   // monotonic and wall time move together
//   clock->poll();          // one watchdog poll; returns when it sleeps again or has fired
#pragma once

#include "SkinKit/Tooling/CorpusClock.h"

#include <condition_variable>
#include <mutex>

class FakeCorpusClock final : public SkinKit::CorpusClock {
public:
    double monotonicSeconds() override
    {
        std::lock_guard guard(mutex_);
        return monotonic_;
    }

    double wallSeconds() override
    {
        std::lock_guard guard(mutex_);
        return wall_;
    }

    void sleep(double) override
    {
        std::unique_lock guard(mutex_);
        ++sleeps_;
        ++sleeping_;
        changed_.notify_all();
        changed_.wait(guard, [&] { return permits_ > 0 || released_; });
        if (permits_ > 0)
            --permits_;
        --sleeping_;
    }

    void advance(double seconds)
    {
        std::lock_guard guard(mutex_);
        monotonic_ += seconds;
        wall_ += seconds;
    }

    void advanceWall(double seconds)
    {
        std::lock_guard guard(mutex_);
        wall_ += seconds;
    }

    // Waits for the watchdog's sleep, lets it make one poll, and returns once it sleeps again or
    // has reported that it fired (fired()).
    void poll()
    {
        std::unique_lock guard(mutex_);
        changed_.wait(guard, [&] { return sleeping_ > 0; });
        const int before = sleeps_;
        ++permits_;
        changed_.notify_all();
        changed_.wait(guard, [&] { return sleeps_ > before || fired_; });
    }

    // Waits until the watchdog has started and sleeps.
    void waitForSleeper()
    {
        std::unique_lock guard(mutex_);
        changed_.wait(guard, [&] { return sleeping_ > 0; });
    }

    // Called by the test's abort hook.
    void fired()
    {
        std::lock_guard guard(mutex_);
        fired_ = true;
        changed_.notify_all();
    }

    // Every sleep returns at once from now on, so a leftover watchdog can end.
    void release()
    {
        std::lock_guard guard(mutex_);
        released_ = true;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    double monotonic_ = 1000;
    double wall_ = 1700000000;
    int sleeps_ = 0;
    int sleeping_ = 0;
    int permits_ = 0;
    bool fired_ = false;
    bool released_ = false;
};
