// The end of the process is bounded: a teardown joining a worker stuck in open() of a FIFO is
// left at the bound with a log line naming the threads still alive, and the exit follows; a
// teardown that ends in time is left alone.
#include "Shell/ExitWatchdog.h"

#include "TestSupport/FifoWithoutWriter.h"
#include "TestSupport/LogCapture.h"
#include "TestSupport/TemporaryFolder.h"

#include <QFile>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <future>
#include <mutex>

using Tavlen::ExitWatchdog;
using namespace std::chrono_literals;

namespace {

// What happened, in order, across the test's threads.
struct ExitWatchdogJournal {
    std::mutex mutex;
    QStringList entries;

    void add(const QString& entry)
    {
        const std::lock_guard lock(mutex);
        entries << entry;
    }
    QStringList read()
    {
        const std::lock_guard lock(mutex);
        return entries;
    }
};

} // namespace

TEST(ShellExitWatchdog, ATeardownStuckOnAWorkerInAFifoIsLeftAtTheBoundAndTheProcessExits)
{
    TestSupport::TemporaryFolder folder;
    TestSupport::FifoWithoutWriter fifo(folder.filePath(QStringLiteral("skin.wsz")));
    ExitWatchdogJournal journal;
    std::promise<void> workerReturned;
    std::shared_future<void> workerDone = workerReturned.get_future().share();
    QThreadPool pool;
    pool.setObjectName(QStringLiteral("Reader"));
    // The worker: blocked in open() until a writer comes, which nobody does before the exit.
    // It is named once it runs, so the watchdog is armed after that.
    std::promise<void> workerRunning;
    pool.start([&fifo, &workerReturned, &workerRunning] {
        workerRunning.set_value();
        QFile file(fifo.path());
        file.open(QIODevice::ReadOnly);
        workerReturned.set_value();
    });
    TestSupport::LogCapture log;
    ExitWatchdog watchdog(0ms, [&](int status) {
        journal.add(QStringLiteral("exit %1").arg(status));
        // The process would end here; the test lets the worker go instead, so its join returns.
        fifo.returnsAtOnce([&workerDone] { workerDone.wait(); }, 0ms);
    });

    workerRunning.get_future().wait();
    watchdog.arm(0);
    // The teardown, as the application object's: it joins the pool's threads.
    pool.waitForDone();
    journal.add(QStringLiteral("joined"));
    watchdog.disarm();

    EXPECT_EQ(journal.read(), QStringList({"exit 0", "joined"}));
    const QStringList lines = log.lines().filter(QStringLiteral("quit still waiting"));
    ASSERT_EQ(lines.size(), 1) << log.lines().join(u'\n').toStdString();
    EXPECT_TRUE(lines.first().startsWith(QStringLiteral("co.quorbel.tavlen.App: quit still waiting after 0 ms for ")))
        << lines.first().toStdString();
    EXPECT_TRUE(lines.first().contains(QStringLiteral("Reader"))) << lines.first().toStdString();
}

TEST(ShellExitWatchdog, ATeardownThatEndsInTimeIsLeftAlone)
{
    ExitWatchdogJournal journal;
    TestSupport::LogCapture log;
    {
        ExitWatchdog watchdog(1h, [&](int status) { journal.add(QStringLiteral("exit %1").arg(status)); });
        QThreadPool pool;
        pool.start([&journal] { journal.add(QStringLiteral("work")); });
        watchdog.arm(0);
        watchdog.arm(3);
        pool.waitForDone();
        watchdog.disarm();
        // Armed again and left to the destructor, which disarms too.
        watchdog.arm(0);
    }

    EXPECT_EQ(journal.read(), QStringList({"work"}));
    EXPECT_TRUE(log.lines().filter(QStringLiteral("quit still waiting")).isEmpty());
}
