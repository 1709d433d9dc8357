/*
 * Runs a deviceless render loop as a coroutine on its own thread. start queues the coroutine onto
 * a context object moved to that thread, then starts the thread. The loop renders one block per
 * period until its cancellation fires, then quits the thread. stop cancels and waits for the
 * thread to end; the runner, and with it the block count, stays until the next start replaces it.
 */
#include "AudioCore/Output/NullOutput.h"

#include "AudioCore/Engine/AudioTime.h"
#include "AudioCore/Engine/RenderSource.h"
#include "Support/CancellationSource.h"
#include "Support/CancelledError.h"
#include "Support/Clock.h"
#include "Support/Sleeper.h"

#include <QCoroTask>
#include <QMetaObject>
#include <QThread>

#include <atomic>
#include <cmath>
#include <optional>

namespace AudioCore {

struct NullOutput::Runner {
    QThread thread;
    QObject context;
    Support::CancellationSource cancellation;
    std::atomic<qint64> blocks{0};
    std::optional<QCoro::Task<void>> loop;

    QCoro::Task<void> run(const Support::Clock& clock, Support::Sleeper& sleeper, double rate, RenderSource& source)
    {
        const Support::CancellationToken token = cancellation.token();
        // One block's length. At 48000 Hz, 512 frames give llround(512e9 / 48000) = 10666667 ns.
        const auto period = std::chrono::nanoseconds(qint64(std::llround(double(blockFrames) * 1e9 / rate)));
        float left[blockFrames];
        float right[blockFrames];
        // Deadlines advance by a fixed period from the first one, so a late wakeup shortens the
        // next sleep instead of shifting every later block.
        auto deadline = clock.now();
        while (!token.isCancelled()) {
            try {
                // A cancel during the sleep ends the loop here. The loop condition covers a cancel
                // that lands between sleeps.
                co_await sleeper.sleep(deadline - clock.now(), token);
            } catch (const Support::CancelledError&) {
                break;
            }
            source.render(left, right, blockFrames, AudioTime::hostTimeOf(deadline));
            blocks.fetch_add(1);
            deadline += period;
        }
        QThread::currentThread()->quit();
    }
};

NullOutput::NullOutput(const Support::Clock& clock, Support::Sleeper& sleeper) : clock_(clock), sleeper_(sleeper) {}

NullOutput::~NullOutput()
{
    stop();
}

qint64 NullOutput::renderedBlocks() const
{
    return runner_ ? runner_->blocks.load() : 0;
}

void NullOutput::start(double sampleRate, RenderSource& source)
{
    // Ends any earlier loop first, then replaces the runner, which resets the rendered count to a
    // fresh one.
    stop();
    runner_ = std::make_unique<Runner>();
    Runner* runner = runner_.get();
    runner->thread.setObjectName(QStringLiteral("tv-null-out"));
    runner->context.moveToThread(&runner->thread);
    // Queued to the context, which now lives on the new thread, so the coroutine begins there once
    // that thread's event loop runs.
    QMetaObject::invokeMethod(
        &runner->context,
        [this, runner, sampleRate, &source] { runner->loop.emplace(runner->run(clock_, sleeper_, sampleRate, source)); },
        Qt::QueuedConnection);
    runner->thread.start();
}

void NullOutput::stop()
{
    // Returns when the output was never started or the loop has already quit its thread.
    if (!runner_ || !runner_->thread.isRunning())
        return;
    runner_->cancellation.cancel();
    runner_->thread.wait();
}

} // namespace AudioCore
