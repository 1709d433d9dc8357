/*
 * Tests RenderQueue, a gate with a fixed number of slots. acquire(id, token) yields a task that is
 * ready at once when a slot is free and otherwise waits until release() passes a slot on. The
 * tests check the grant order among waiters, that a cancelled token ends an acquire with
 * CancelledError without taking a slot, and that cancelling after a grant has no effect. A
 * concurrency test releases and cancels from a second thread while the main thread pumps events,
 * then checks that every acquire resumed exactly once and that both counts return to zero.
 */
#include "SkinLibrary/Thumbnails/RenderQueue.h"
#include "SkinLibraryTestSupport/EventPump.h"

#include "Support/CancellationSource.h"
#include "Support/CancelledError.h"
#include "TestSupport/RunTask.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

using namespace SkinLibrary;
using SkinLibraryTestSupport::pumpUntil;

namespace {

// Acquires and records the order of grants; a cancelled acquire records -id.
QCoro::Task<void> renderGateRecordGrant(RenderQueue& gate, quint64 id, Support::CancellationToken token,
                                        std::vector<qint64>& order)
{
    try {
        auto acquiring = gate.acquire(id, token);
        co_await std::move(acquiring);
        // A grant records the id and a cancellation records its negative, so one vector shows both
        // the order and the outcome.
        order.push_back(static_cast<qint64>(id));
    } catch (const Support::CancelledError&) {
        order.push_back(-static_cast<qint64>(id));
    }
}

} // namespace

TEST(RenderQueue, GrantsFreeSlotsAtOnceAndHandsAReleasedOneOn)
{
    RenderQueue gate(2);
    auto one = gate.acquire(1);
    auto two = gate.acquire(2);
    auto three = gate.acquire(3);
    EXPECT_TRUE(one.isReady());
    EXPECT_TRUE(two.isReady());
    // With two slots the third acquire waits: two running, one waiting.
    EXPECT_FALSE(three.isReady());
    EXPECT_EQ(gate.waitingCount(), 1);

    // The released slot goes straight to three, so runningCount returns to 2 with nobody waiting.
    gate.release();
    TestSupport::runTask(std::move(three));
    EXPECT_EQ(gate.runningCount(), 2);
    EXPECT_EQ(gate.waitingCount(), 0);
}

TEST(RenderQueue, ServesTheNewestWaiterFirstAndSkipsCancelledOnes)
{
    RenderQueue gate(1);
    auto holder = gate.acquire(1);
    std::vector<qint64> order;
    Support::CancellationSource cancelSix;
    // Each coroutine runs up to its wait while holder keeps the only slot, so four acquires are
    // queued.
    auto five = renderGateRecordGrant(gate, 5, {}, order);
    auto six = renderGateRecordGrant(gate, 6, cancelSix.token(), order);
    auto seven = renderGateRecordGrant(gate, 7, {}, order);
    auto sevenAgain = renderGateRecordGrant(gate, 7, {}, order); // equal ids: the first queued first

    cancelSix.cancel();
    TestSupport::runPending();
    EXPECT_EQ(order, (std::vector<qint64>{-6})); // at once, before any release
    // Cancelling six resolved it without any release, which leaves three of the four still
    // waiting.
    EXPECT_EQ(gate.waitingCount(), 3);

    // Each release passes holder's slot to the next waiter: the first 7, then the second 7, then
    // 5. The last one granted still holds it, so runningCount is 1.
    for (int i = 0; i < 3; ++i) {
        gate.release();
        TestSupport::runPending();
    }
    EXPECT_EQ(order, (std::vector<qint64>{-6, 7, 7, 5}));
    EXPECT_EQ(gate.runningCount(), 1);
}

TEST(RenderQueue, AnAlreadyCancelledTokenThrowsEvenWithASlotFree)
{
    RenderQueue gate(0); // raised to one slot
    Support::CancellationSource source;
    source.cancel();
    auto refused = gate.acquire(1, source.token());
    // The refusal happens even though a slot is free, and no slot is taken: runningCount stays 0.
    EXPECT_THROW(TestSupport::runTask(std::move(refused)), Support::CancelledError);
    EXPECT_EQ(gate.runningCount(), 0);

    // first is ready and second waits, which shows the capacity is exactly one.
    auto first = gate.acquire(2);
    auto second = gate.acquire(3);
    EXPECT_TRUE(first.isReady());
    EXPECT_FALSE(second.isReady());
    gate.release();
    TestSupport::runTask(std::move(second));
}

TEST(RenderQueue, CancellingAfterTheGrantChangesNothing)
{
    RenderQueue gate(1);
    Support::CancellationSource source;
    auto granted = gate.acquire(1, source.token());
    TestSupport::runTask(std::move(granted));
    source.cancel();
    // The token is cancelled after the grant, so the slot stays held until release().
    EXPECT_EQ(gate.runningCount(), 1);
    gate.release();
    EXPECT_EQ(gate.runningCount(), 0);
}

TEST(RenderQueueConcurrency, EveryAcquireResumesOnceUnderReleasesAndCancelsFromAnotherThread)
{
    // 1000 acquires compete for 3 slots, while cancels and releases arrive from another thread in
    // a random order.
    constexpr int acquires = 1000;
    RenderQueue gate(3);
    std::vector<Support::CancellationSource> sources(acquires);
    std::vector<std::atomic<int>> resumptions(acquires);
    std::mutex holdersMutex;
    std::deque<int> holders;
    std::atomic<int> finished{0};
    std::atomic<int> released{0};
    std::atomic<int> grantedCount{0};

    // Both paths count one resumption. A granted acquire pushes its index to holders so the other
    // thread can release that slot.
    auto one = [&](int i) -> QCoro::Task<void> {
        try {
            auto acquiring = gate.acquire(static_cast<quint64>(i), sources[static_cast<size_t>(i)].token());
            co_await std::move(acquiring);
            ++resumptions[static_cast<size_t>(i)];
            ++grantedCount;
            std::lock_guard lock(holdersMutex);
            holders.push_back(i);
        } catch (const Support::CancelledError&) {
            ++resumptions[static_cast<size_t>(i)];
        }
        ++finished;
    };
    std::vector<QCoro::Task<void>> tasks;
    tasks.reserve(acquires);
    for (int i = 0; i < acquires; ++i)
        tasks.push_back(one(i));

    std::atomic<bool> stop{false};
    std::thread other([&] {
        std::mt19937 random(49);
        // Every source is cancelled once, in a shuffled order that seed 49 fixes. Sources whose
        // acquire was already granted are cancelled too, and that must change nothing.
        std::vector<int> uncancelled(acquires);
        for (int i = 0; i < acquires; ++i)
            uncancelled[static_cast<size_t>(i)] = i;
        std::shuffle(uncancelled.begin(), uncancelled.end(), random);
        while (!stop.load()) {
            std::optional<int> holder;
            {
                std::lock_guard lock(holdersMutex);
                // A slot is released only for a recorded holder, so releases never outnumber
                // grants. Once every source is cancelled, the thread only releases.
                if (!holders.empty() && (random() % 2 == 0 || uncancelled.empty())) {
                    holder = holders.front();
                    holders.pop_front();
                }
            }
            if (holder) {
                gate.release();
                ++released;
            } else if (!uncancelled.empty()) {
                sources[static_cast<size_t>(uncancelled.back())].cancel();
                uncancelled.pop_back();
            } else {
                std::this_thread::yield();
            }
            // Posts an empty call to the application object each round, so the main thread's event
            // loop always has an event to process.
            QMetaObject::invokeMethod(QCoreApplication::instance(), [] {}, Qt::QueuedConnection);
        }
    });

    // Done when every acquire has finished and every granted slot has been released, within 120
    // seconds.
    const bool done = pumpUntil([&] { return finished.load() == acquires && released.load() == grantedCount.load(); },
                                std::chrono::seconds(120));
    // The thread is stopped and joined before ASSERT_TRUE can return, because a joinable
    // std::thread destroyed at scope exit calls std::terminate.
    stop.store(true);
    other.join();
    ASSERT_TRUE(done);
    for (int i = 0; i < acquires; ++i)
        EXPECT_EQ(resumptions[static_cast<size_t>(i)].load(), 1) << i;
    EXPECT_EQ(gate.runningCount(), 0);
    EXPECT_EQ(gate.waitingCount(), 0);
}
