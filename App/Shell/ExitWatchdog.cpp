/*
 * Each arm() starts a watcher thread that waits on a condition variable until disarm() clears the
 * armed flag or the deadline passes. On timeout, the watcher logs the other live threads, read
 * from /proc/self/task, and calls the exit function. The mutex guards the flag and the watcher
 * handle. Threads are joined only after the lock is released, so a watcher still waiting for the
 * mutex cannot deadlock the join.
 */
#include "ExitWatchdog.h"

#include "System/AppLog.h"

#include <QDir>
#include <QFile>

#include <cstdio>
#include <cstdlib>

#include <unistd.h>

namespace Tavlen {

namespace {

void exitWatchdogEndProcess(int status)
{
    // _Exit need not flush stdio buffers, so pending output, such as the warning just logged, is
    // flushed first.
    std::fflush(nullptr);
    std::_Exit(status);
}

} // namespace

ExitWatchdog::ExitWatchdog(std::chrono::milliseconds bound, Exit exit)
    : bound_(bound), exit_(exit ? std::move(exit) : Exit(&exitWatchdogEndProcess))
{
}

ExitWatchdog::~ExitWatchdog()
{
    disarm();
}

void ExitWatchdog::arm(int status)
{
    std::thread finished;
    {
        const std::lock_guard lock(mutex_);
        if (armed_)
            return;
        armed_ = true;
        finished = std::move(watcher_);
        watcher_ = std::thread(&ExitWatchdog::watch, this, std::chrono::steady_clock::now() + bound_, status);
    }
    // A watcher of an earlier arm() that was disarmed has ended or is ending.
    if (finished.joinable())
        finished.join();
}

void ExitWatchdog::disarm()
{
    std::thread watcher;
    {
        const std::lock_guard lock(mutex_);
        armed_ = false;
        watcher = std::move(watcher_);
    }
    disarmed_.notify_all();
    if (watcher.joinable())
        watcher.join();
}

void ExitWatchdog::watch(std::chrono::steady_clock::time_point deadline, int status)
{
    {
        std::unique_lock lock(mutex_);
        // The predicate also catches a disarm that came before this thread took the lock; true
        // means the watchdog was disarmed in time.
        if (disarmed_.wait_until(lock, deadline, [this] { return !armed_; }))
            return;
    }
    const QStringList busy = otherThreadNames();
    qCWarning(lcApp).noquote() << QStringLiteral("quit still waiting after %1 ms for %2 thread(s) (%3); leaving them")
                                      .arg(bound_.count())
                                      .arg(busy.size())
                                      .arg(busy.join(QStringLiteral(", ")));
    exit_(status);
}

QStringList ExitWatchdog::otherThreadNames()
{
    const QString self = QString::number(::gettid());
    QStringList names;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    // Each task directory is named by thread id, so the caller's own entry is found by comparing
    // with gettid().
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        if (task == self)
            continue;
        QFile comm(tasks.filePath(task) + QStringLiteral("/comm"));
        if (comm.open(QIODevice::ReadOnly))
            names << QString::fromUtf8(comm.readAll()).trimmed();
    }
    return names;
}

} // namespace Tavlen
