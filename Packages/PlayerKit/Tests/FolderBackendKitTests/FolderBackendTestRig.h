// The folder backend on a real temporary music folder: the real indexer over the fake loader
// (held scans, failing files, counted reads), fake watchers, a manual clock for the debounce,
// in-memory defaults holding the folder, and the real This Mac output on the shared player rig.
// A status recorder follows the backend's status stream.
#pragma once

#include "AudioCoreTestSupport/PlayerRig.h"
#include "FolderBackendKit/FolderBackend.h"
#include "FolderBackendKitTestSupport/CountingArtworkProbe.h"
#include "FolderBackendKitTestSupport/FakeFolderWatcher.h"
#include "FolderBackendKitTestSupport/FakeTrackLoader.h"
#include "FolderBackendKitTestSupport/MusicFolderTree.h"
#include "LocalPlayback/LocalPlayerOutput.h"
#include "Support/CancellationSource.h"
#include "Support/CancelledError.h"
#include "Support/InMemoryDefaults.h"
#include "Support/ManualClock.h"
#include "TestSupport/RunTask.h"
#include "TestSupport/TemporaryFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <gtest/gtest.h>

#include <memory>

namespace FolderBackendTesting {

// Every status the backend's stream delivers, in order.
class FolderStatusRecorder {
public:
    // Starts a coroutine that copies each status from the stream into seen_. Running pending work
    // lets it start taking from the channel before the test goes on.
    explicit FolderStatusRecorder(FolderBackendKit::FolderBackend& backend)
    {
        follow(backend.statusUpdates(), seen_, stop_.token());
        TestSupport::runPending();
    }
    // Cancelling the token makes the pending take throw CancelledError, and follow returns.
    // runPending delivers that before the recorder goes away.
    ~FolderStatusRecorder()
    {
        stop_.cancel();
        TestSupport::runPending();
    }

    // Pending work runs first, so statuses already sent are in the list before it is read.
    const QList<FolderBackendKit::FolderIndexStatus>& seen()
    {
        TestSupport::runPending();
        return *seen_;
    }
    QList<FolderBackendKit::FolderIndexStatus::Case> kinds()
    {
        QList<FolderBackendKit::FolderIndexStatus::Case> kinds;
        for (const auto& status : seen())
            kinds.append(status.kind);
        return kinds;
    }
    // Delivers what is pending and then clears it, so statuses caused by earlier steps cannot show
    // up in a later check.
    void forget()
    {
        TestSupport::runPending();
        seen_->clear();
    }

private:
    // Ends on cancellation, or when next() yields no value because the channel has closed. The
    // list is held through a shared_ptr, so it stays alive while either the recorder or the
    // coroutine holds it.
    static QCoro::Task<void> follow(Support::Channel<FolderBackendKit::FolderIndexStatus> channel,
                                    std::shared_ptr<QList<FolderBackendKit::FolderIndexStatus>> seen,
                                    Support::CancellationToken token)
    {
        for (;;) {
            std::optional<FolderBackendKit::FolderIndexStatus> next;
            try {
                auto taking = channel.next(token);
                next = co_await std::move(taking);
            } catch (const Support::CancelledError&) {
                co_return;
            }
            if (!next)
                co_return;
            seen->append(*next);
        }
    }

    std::shared_ptr<QList<FolderBackendKit::FolderIndexStatus>> seen_ =
        std::make_shared<QList<FolderBackendKit::FolderIndexStatus>>();
    Support::CancellationSource stop_;
};

class FolderBackendTestRig {
public:
    // Creates the music folder and stores its path under the backend's folder key in the in-memory
    // defaults, so the backend made through settingsProvider finds the folder there.
    FolderBackendTestRig()
    {
        QDir().mkpath(music());
        defaults.set(FolderBackendKit::FolderBackend::folderDefaultsKey(), music());
        backend = make();
    }
    // Releases a held scan first, so the disconnect can finish. Then it drops the backend and
    // delivers posted work and deferred deletes before the members it points to are destroyed.
    ~FolderBackendTestRig()
    {
        loader.release();
        if (backend)
            TestSupport::runTask(backend->disconnect({}));
        backend.reset();
        settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Makes a backend over the rig's fakes. A null file system and an empty cache path stand for
    // the defaults: the rig's cache directory here, and whatever the backend picks for a null file
    // system. The two seconds is the delay the tests advance the manual clock by.
    std::shared_ptr<FolderBackendKit::FolderBackend> make(const FolderBackendKit::FolderFileSystem* fileSystem = nullptr,
                                                          const QString& cache = {})
    {
        return FolderBackendKit::FolderBackend::make(
            FolderBackendKit::FolderBackend::settingsProvider(defaults), &output,
            cache.isEmpty() ? cacheDirectory() : cache,
            FolderBackendKit::FolderIndexer(loader.loader(), 4, probe.probe()), watchers.factory(),
            std::chrono::seconds(2), clock, fileSystem);
    }

    QString music() const { return folder.filePath(QStringLiteral("Music Name")); }
    QString path(const QString& relative) const { return music() + u'/' + relative; }
    QString cacheDirectory() const { return folder.filePath(QStringLiteral("Cache")); }
    // A failed build fails the test, but ASSERT_TRUE only returns from this helper, not from the
    // calling test.
    void tree(const QStringList& lines) { ASSERT_TRUE(FolderBackendKitTestSupport::MusicFolderTree::build(music(), lines)); }

    void connect() { TestSupport::runTask(backend->connect({})); }
    void waitForIndexing() { TestSupport::runTask(backend->waitForIndexing({})); }
    // Delivers posted calls (watcher callbacks, subscriber removals) and queued resumptions.
    static void settle()
    {
        // Each round can post or resume more work, such as a watcher callback that resumes a
        // coroutine that posts again. Five rounds let such chains run a few steps.
        for (int round = 0; round < 5; ++round) {
            QCoreApplication::sendPostedEvents();
            TestSupport::runPending();
        }
    }

    TestSupport::TemporaryFolder folder;
    Support::InMemoryDefaults defaults;
    FolderBackendKitTestSupport::FakeTrackLoader loader;
    FolderBackendKitTestSupport::CountingArtworkProbe probe;
    FolderBackendKitTestSupport::FakeFolderWatcher::Factory watchers;
    Support::ManualClock clock;
    AudioCoreTestSupport::PlayerRig playerRig;
    // Built after playerRig, whose player it wraps. backend is declared last, so it is destroyed
    // before the output it points to.
    LocalPlayback::LocalPlayerOutput output{*playerRig.player};
    std::shared_ptr<FolderBackendKit::FolderBackend> backend;
};

// The next value of a channel, as a task for runTask.
template <typename T>
QCoro::Task<std::optional<T>> nextOf(Support::Channel<T>& channel)
{
    auto taking = channel.next();
    co_return co_await std::move(taking);
}

// Runs `task` and returns the MusicBackendError it ends with; fails the test when it succeeds.
template <typename T>
std::optional<MusicBackendKit::MusicBackendError> backendFailure(QCoro::Task<T>&& task)
{
    // Only MusicBackendError is caught; any other exception, CancelledError among them, passes
    // through to the test.
    try {
        TestSupport::runTask(std::move(task));
    } catch (const MusicBackendKit::MusicBackendError& error) {
        return error;
    }
    ADD_FAILURE() << "no MusicBackendError";
    return std::nullopt;
}

} // namespace FolderBackendTesting
