/*
 * Tests KeychainQueue, which runs closures on a worker thread and hands back tasks to await.
 * Twenty queued closures must run in submission order on a single thread other than the test's. An
 * error thrown inside a closure must reach the code awaiting its task, and a save queued before a
 * remove must end with the token removed, even when the remove's task is awaited first.
 */
#include "MusicAssistantKit/Settings/KeychainQueue.h"
#include "MusicAssistantKit/Settings/MusicAssistantTokenStoreError.h"

#include "MusicAssistantKitTestSupport/InMemoryMusicAssistantTokenStore.h"

#include "TestSupport/RunTask.h"

#include <QThread>

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

using namespace MusicAssistantKit;

namespace {

QCoro::Task<QList<int>> keychainQueueRunInOrder(KeychainQueue& queue, std::shared_ptr<QList<QThread*>> threads)
{
    auto order = std::make_shared<QList<int>>();
    std::vector<QCoro::Task<void>> tasks;
    for (int i = 0; i < 20; ++i) {
        // All twenty tasks are created before any is awaited, so the recorded order comes from the
        // queue itself, not from the order of awaiting.
        tasks.push_back(queue.run([order, threads, i] {
            order->append(i);
            threads->append(QThread::currentThread());
        }));
    }
    for (auto& task : tasks)
        co_await std::move(task);
    co_return *order;
}

QCoro::Task<QString> keychainQueueCatch(KeychainQueue& queue)
{
    try {
        // The error is thrown on the worker thread; the catch below sees it only if the task
        // rethrows it at the co_await.
        auto failing = queue.run([]() -> int { throw MusicAssistantTokenStoreError::keychain(-25308); });
        co_await std::move(failing);
    } catch (const MusicAssistantTokenStoreError& error) {
        co_return error.description();
    }
    // Reached only if nothing was thrown, and the empty string then fails the test's comparison.
    co_return QString();
}

} // namespace

TEST(KeychainQueue, RunsCallsInOrderOnOneThreadOffTheGUIThread)
{
    KeychainQueue queue;
    auto threads = std::make_shared<QList<QThread*>>();
    QList<int> expected;
    for (int i = 0; i < 20; ++i)
        expected.append(i);
    EXPECT_EQ(TestSupport::runTask(keychainQueueRunInOrder(queue, threads)), expected);
    ASSERT_EQ(threads->size(), 20);
    for (QThread* thread : *threads) {
        EXPECT_EQ(thread, threads->first());
        EXPECT_NE(thread, QThread::currentThread());
    }
}

TEST(KeychainQueue, ExceptionsReachTheAwaitingCaller)
{
    KeychainQueue queue;
    EXPECT_EQ(TestSupport::runTask(keychainQueueCatch(queue)),
              "The keyring refused the request (unknown error, status -25308).");
}

TEST(KeychainQueue, ASaveThenARemoveEndsRemoved)
{
    auto keychain = std::make_shared<InMemoryMusicAssistantTokenStore::Keychain>();
    auto store = keychain->factory()(QStringLiteral("A"));
    auto saving = KeychainQueue::shared().run([store] { store->save(MusicAssistantToken(QStringLiteral("t"))); });
    auto removing = KeychainQueue::shared().run([store] { store->remove(); });
    // Awaiting the remove before the save does not reorder the work: the calls list still shows
    // save then remove, and no token is left.
    TestSupport::runTask(std::move(removing));
    TestSupport::runTask(std::move(saving));
    EXPECT_EQ(keychain->token(QStringLiteral("A")), std::nullopt);
    const auto calls = keychain->calls();
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[0].operation, InMemoryMusicAssistantTokenStore::Operation::save);
    EXPECT_EQ(calls[1].operation, InMemoryMusicAssistantTokenStore::Operation::remove);
    EXPECT_EQ(calls[0].account, "A");
    // Each call records the thread it ran on, which shows the store was used off the test's
    // thread.
    EXPECT_NE(calls[0].thread, QThread::currentThread());
}
