// Holds every worker of the global thread pool until release() (or the end of the scope), so
// work handed to the pool meanwhile waits there unstarted: a test decides when it may run, and
// the caller that handed it over is sure to await it before it ends, however loaded the machine.
#pragma once

#include <QSemaphore>
#include <QThreadPool>

#include <gtest/gtest.h>

namespace TestSupport {

class HeldWorkers {
public:
    HeldWorkers()
    {
        for (int i = 0; i < workers_; ++i)
            pool_->start([this] {
                busy_.release();
                gate_.acquire();
            });
        EXPECT_TRUE(busy_.tryAcquire(workers_, 10000));
    }
    ~HeldWorkers() { release(); }
    HeldWorkers(const HeldWorkers&) = delete;
    HeldWorkers& operator=(const HeldWorkers&) = delete;

    // Lets the workers go and waits until the pool has run everything it was handed.
    void release()
    {
        if (released_)
            return;
        released_ = true;
        gate_.release(workers_);
        pool_->waitForDone();
    }

private:
    QThreadPool* pool_ = QThreadPool::globalInstance();
    const int workers_ = pool_->maxThreadCount();
    QSemaphore busy_;
    QSemaphore gate_;
    bool released_ = false;
};

} // namespace TestSupport
