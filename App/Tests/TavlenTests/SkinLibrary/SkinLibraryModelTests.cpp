// The skin library controller's folder choice, start-up wait, passes and their ends, and
// downloads, over the real indexer and store with a gated fake ingester.
#include "SkinLibraryModelFixture.h"

#include "SkinLibrary/SkinLibraryError.h"
#include "TestSupport/LogCapture.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QThread>
#include <QUrl>

using namespace std::chrono_literals;
using SkinLibraryTestSupport::pumpUntil;

// Drives SkinLibraryModel through the fixture. A manual clock stands in for the start-up wait and
// the quiet periods, and gated fakes let a test stop a pass midway. The usual pattern is: make,
// hold the folder's ingester, start a scan, pumpUntil heldCount shows the pass parked, act,
// release, then waitForPasses with the exact count expected. The checks cover which passes start
// and how many finish, the order of signals in `events`, what reaches the defaults, and which
// thread reports progress. A clock advance needs runPending before its effect can be seen.
TEST_F(SkinLibraryModelFixture, WithoutAStoredFolderNothingStartsUntilTheDefaultFolderIsApplied)
{
    Tavlen::SkinLibraryModel& library = make();

    // Without a stored folder the constructor leaves no start-up sleep pending on the clock.
    EXPECT_EQ(clock.pendingSleepCount(), 0);
    EXPECT_EQ(library.countsText(), QStringLiteral("No folder chosen"));
    EXPECT_EQ(library.statusText(), std::nullopt);
    EXPECT_EQ(library.progressText(), std::nullopt);
    EXPECT_EQ(library.folderURL(), std::nullopt);

    // Creates home/Tavlen/Skins, stores it in the defaults and starts a pass at once, without the
    // start-up wait.
    EXPECT_TRUE(library.applyDefaultFolderIfNeeded());
    const QString expected = home + QStringLiteral("/Tavlen/Skins");
    EXPECT_TRUE(QFileInfo(expected).isDir());
    EXPECT_EQ(library.folderPath(), expected);
    EXPECT_EQ(defaults.stringValue(Tavlen::SkinLibraryModel::folderKey()).value(), expected);
    // The folder URL carries a trailing slash.
    EXPECT_EQ(library.folderURL(), QUrl::fromLocalFile(expected + QStringLiteral("/")));
    EXPECT_TRUE(library.isIndexing());
    ASSERT_TRUE(waitForPasses(1));

    QSignalSpy writes(&defaults, &Support::Defaults::changed);
    // With a folder already set, the call still returns true but writes nothing to the defaults
    // and starts no pass.
    EXPECT_TRUE(library.applyDefaultFolderIfNeeded());
    EXPECT_EQ(writes.count(), 0);
    EXPECT_FALSE(library.isIndexing());
}

TEST_F(SkinLibraryModelFixture, AFileAtTheDefaultFolderPathIsLeftAloneAndReported)
{
    QDir().mkpath(home + QStringLiteral("/Tavlen"));
    // A regular file occupies the default folder path, so creating the folder there has to fail.
    QFile occupying(home + QStringLiteral("/Tavlen/Skins"));
    ASSERT_TRUE(occupying.open(QIODevice::WriteOnly));
    occupying.write("not a folder");
    occupying.close();
    Tavlen::SkinLibraryModel& library = make();
    TestSupport::LogCapture log;

    // On failure the call returns false, logs, stores nothing and leaves the occupying file's
    // contents as they were.
    EXPECT_FALSE(library.applyDefaultFolderIfNeeded());

    EXPECT_TRUE(log.contains(QStringLiteral("co.quorbel.tavlen.SkinLibrary: creating the default skins folder failed: ")));
    EXPECT_EQ(library.folderPath(), std::nullopt);
    EXPECT_TRUE(defaults.stringValue(Tavlen::SkinLibraryModel::folderKey()).isAbsent());
    ASSERT_TRUE(occupying.open(QIODevice::ReadOnly));
    EXPECT_EQ(occupying.readAll(), QByteArray("not a folder"));
}

TEST_F(SkinLibraryModelFixture, StoredFoldersThatAreNotAbsolutePathsAreNoFolder)
{
    // An empty string, a relative path and a non-string value each count as no folder. The stored
    // value is left exactly as written.
    for (const QVariant& stored : {QVariant(QString()), QVariant(QStringLiteral("Skins")), QVariant(qint64(3))}) {
        SCOPED_TRACE(stored.toString().toStdString());
        defaults.set(Tavlen::SkinLibraryModel::folderKey(), stored);
        Tavlen::SkinLibraryModel& library = make();
        EXPECT_EQ(library.folderPath(), std::nullopt);
        EXPECT_EQ(clock.pendingSleepCount(), 0);
        EXPECT_EQ(defaults.value(Tavlen::SkinLibraryModel::folderKey()), stored);
        // The model is destroyed before the next make so that only one model uses the clock.
        model.reset();
    }
}

TEST_F(SkinLibraryModelFixture, AStoredFolderIsScannedTwoSecondsAfterConstruction)
{
    storeFolder(folderA.root());
    Tavlen::SkinLibraryModel& library = make();
    EXPECT_EQ(library.countsText(), QStringLiteral("Not indexed yet"));

    // The default delay is 2s. At 1999ms the sleep is still pending; the final 1ms wakes it, and
    // runPending lets the woken task start the pass.
    clock.advance(1999ms);
    TestSupport::runPending();
    EXPECT_FALSE(library.isIndexing());

    clock.advance(1ms);
    TestSupport::runPending();
    EXPECT_TRUE(library.isIndexing());
    ASSERT_TRUE(waitForPasses(1));
    // Exactly one indexer is made, for the stored folder.
    EXPECT_EQ(indexersMade, QStringList{folderA.root()});
}

TEST_F(SkinLibraryModelFixture, TheWatchedFolderIsIndexedAfterItsLastChangeAndAQuietPeriod)
{
    storeFolder(folderA.root());
    Tavlen::SkinLibraryModel& library = make(24h);
    // make created a fake watcher for the stored folder.
    ASSERT_NE(watchers.last(), nullptr);
    EXPECT_EQ(watchers.last()->path, folderA.root());
    // The 24h delay keeps the start-up request from firing, so this explicit scan is the first
    // pass.
    library.scan(false);
    ASSERT_TRUE(waitForPasses(1));
    // A change as the watcher delivers it: posted to the main thread.
    const auto change = [this] {
        watchers.fire();
        QCoreApplication::processEvents();
        TestSupport::runPending();
    };

    // Each change restarts the quiet period; the pass comes one quiet period after the last.
    folderA.file(QStringLiteral("new.wsz"));
    change();
    // Worked example with quiet period q: the first change is at t, the second at t+q/2, and after
    // q-1ms more nothing runs. The next 1ms completes a full q after the second change, and pass 2
    // starts.
    clock.advance(Tavlen::SkinLibraryModel::quietPeriod / 2);
    change();
    clock.advance(Tavlen::SkinLibraryModel::quietPeriod - 1ms);
    TestSupport::runPending();
    EXPECT_FALSE(library.isIndexing());
    clock.advance(1ms);
    ASSERT_TRUE(waitForPasses(2));
    // The pass found new.wsz.
    EXPECT_EQ(library.counts()->files, 1);

    // A change during a pass: one more pass after it, which finds what came late.
    const auto ingester = ingesterFor(folderA.root());
    ingester->hold();
    folderA.file(QStringLiteral("during.wsz"));
    // during.wsz exists before this pass starts. The pass then parks in the held ingester.
    library.scan(true);
    ASSERT_TRUE(pumpUntil([&] { return ingester->heldCount() > 0; }));
    folderA.file(QStringLiteral("late.wsz"));
    // late.wsz is reported, and its quiet period elapses while the pass is still held. After
    // release this yields passes 3 and 4, and the fourth pass finds late.wsz, making 3 files.
    change();
    clock.advance(Tavlen::SkinLibraryModel::quietPeriod);
    TestSupport::runPending();
    ingester->release();
    ASSERT_TRUE(waitForPasses(4));
    EXPECT_EQ(library.counts()->files, 3);

    // The watch follows the folder; no folder, no watch, and a pending quiet period ends quietly.
    library.setFolder(folderB.root());
    ASSERT_TRUE(waitForPasses(5));
    ASSERT_EQ(watchers.made().size(), 2);
    EXPECT_FALSE(watchers.made().first()->running);
    EXPECT_EQ(watchers.last()->path, folderB.root());
    // A change on folderB starts a quiet period, and clearing the folder then stops the watcher. A
    // full quiet period later nothing runs and the count stays at 5.
    change();
    library.setFolder(std::nullopt);
    EXPECT_FALSE(watchers.last()->running);
    clock.advance(Tavlen::SkinLibraryModel::quietPeriod);
    TestSupport::runPending();
    EXPECT_FALSE(library.isIndexing());
    EXPECT_EQ(passesFinished(), 5);
}

TEST_F(SkinLibraryModelFixture, ASkinCopiedIntoTheFolderIsFoundThroughInotify)
{
    // The controller's own watcher is used, so a real file created on disk is what triggers the
    // pass.
    realWatcher = true;
    storeFolder(folderA.root());
    Tavlen::SkinLibraryModel& library = make(24h);
    library.scan(false);
    ASSERT_TRUE(waitForPasses(1));
    ASSERT_EQ(library.counts()->files, 0);
    // This is the number of sleeps pending before the copy; one more shows the quiet period has
    // begun.
    const int sleepsBefore = clock.pendingSleepCount();

    folderA.file(QStringLiteral("copied.wsz"));

    // The watcher's delivery starts the quiet period on the controller's clock.
    ASSERT_TRUE(pumpUntil([&] { return clock.pendingSleepCount() > sleepsBefore; }));
    clock.advance(Tavlen::SkinLibraryModel::quietPeriod);
    ASSERT_TRUE(pumpUntil([&] { return passesFinished() >= 2 && !library.isIndexing(); }));
    EXPECT_EQ(library.counts()->files, 1);
}

TEST_F(SkinLibraryModelFixture, AnEarlyScanLeavesTheStartUpRequestToBeDroppedOrRun)
{
    // The scan starts at 1s and the start-up wait ends at 2s. If the early pass is still held at
    // 2s, the start-up request is dropped and there is 1 pass. If the early pass already ended,
    // the request runs its own pass and there are 2.
    for (const bool heldWhenTheDelayEnds : {true, false}) {
        SCOPED_TRACE(heldWhenTheDelayEnds ? "held" : "ended");
        // The fixture is reused across both iterations, so events, the model and a.wsz are reset
        // for each one.
        events.clear();
        storeFolder(folderA.root());
        folderA.file(QStringLiteral("a.wsz"));
        Tavlen::SkinLibraryModel& library = make();
        const auto ingester = ingesterFor(folderA.root());
        if (heldWhenTheDelayEnds)
            ingester->hold();

        clock.advance(1s);
        library.scan(true);
        ASSERT_TRUE(library.isIndexing());
        if (heldWhenTheDelayEnds)
            ASSERT_TRUE(pumpUntil([&] { return ingester->heldCount() > 0; }));
        else
            ASSERT_TRUE(waitForPasses(1));
        clock.advance(1s);
        TestSupport::runPending();
        ingester->release();

        ASSERT_TRUE(waitForPasses(heldWhenTheDelayEnds ? 1 : 2));
        model.reset();
        folderA.remove(QStringLiteral("a.wsz"));
    }
}

TEST_F(SkinLibraryModelFixture, AFolderChangeDuringTheStartUpWaitCancelsIt)
{
    storeFolder(folderA.root());
    Tavlen::SkinLibraryModel& library = make();
    clock.advance(1s);

    // Clearing the folder during the wait removes the stored key and cancels the pending start-up
    // request: no signal is sent and no store is opened.
    library.setFolder(std::nullopt);
    EXPECT_TRUE(defaults.stringValue(Tavlen::SkinLibraryModel::folderKey()).isAbsent());
    clock.advance(2s);
    TestSupport::runPending();

    EXPECT_FALSE(library.isIndexing());
    EXPECT_TRUE(events.isEmpty());
    EXPECT_EQ(opener.calls(), 0);
}

TEST_F(SkinLibraryModelFixture, SettingTheCurrentFolderWritesNothingAndStartsNothing)
{
    storeFolder(folderA.root());
    Tavlen::SkinLibraryModel& library = make();
    QSignalSpy writes(&defaults, &Support::Defaults::changed);

    // Setting the folder already stored causes no defaults write and no pass.
    library.setFolder(folderA.root());

    EXPECT_EQ(writes.count(), 0);
    EXPECT_FALSE(library.isIndexing());
}

TEST_F(SkinLibraryModelFixture, AFolderChangeDuringAPassCancelsItAndThenScansTheNewFolder)
{
    folderA.file(QStringLiteral("a.wsz"));
    folderB.file(QStringLiteral("b.wsz"));
    storeFolder(folderA.root());
    Tavlen::SkinLibraryModel& library = make();
    library.scan(false);
    ASSERT_TRUE(waitForPasses(1));
    // Snapshots of the finished pass; counts and lastScan must survive the folder change below.
    const auto counts = library.counts();
    const auto lastScan = library.lastScan();
    ASSERT_TRUE(counts && lastScan && library.summary());
    const auto ingester = ingesterFor(folderA.root());
    ingester->hold();
    library.scan(true);
    ASSERT_TRUE(pumpUntil([&] { return ingester->heldCount() > 0; }));
    events.clear();

    // A mid-pass folder change at once clears the summary and error, keeps counts and lastScan,
    // and stores the new folder. isIndexing stays true because folderB's pass follows the
    // cancelled one.
    library.setFolder(folderB.root());

    EXPECT_EQ(library.summary(), std::nullopt);
    EXPECT_EQ(library.errorMessage(), std::nullopt);
    EXPECT_EQ(library.counts(), counts);
    EXPECT_EQ(library.lastScan(), lastScan);
    EXPECT_EQ(defaults.stringValue(Tavlen::SkinLibraryModel::folderKey()).value(), folderB.root());
    EXPECT_TRUE(library.isIndexing());
    ingester->release();
    ASSERT_TRUE(waitForPasses(2));

    // The old pass ends cancelled, then exactly one pass runs over the new folder, each end in
    // the order isIndexing, progress, passFinished.
    EXPECT_EQ(indexersMade, (QStringList{folderA.root(), folderB.root()}));
    // Finds the cancelled summary, then checks that the first end after it is followed directly by
    // the start of folderB's pass.
    const qsizetype cancelled = events.indexOf(QStringLiteral("summary cancelled"));
    ASSERT_GE(cancelled, 0);
    const qsizetype firstEnd = events.indexOf(QStringLiteral("isIndexing false"), cancelled);
    ASSERT_GE(firstEnd, 0);
    EXPECT_EQ(events.mid(firstEnd, 4), (QStringList{QStringLiteral("isIndexing false"), QStringLiteral("progress none"),
                                                    QStringLiteral("passFinished"), QStringLiteral("isIndexing true")}));
    EXPECT_EQ(events.last(), QStringLiteral("passFinished"));
    EXPECT_EQ(library.summary()->cancelled, false);
    // folderB's own ingester digested b.wsz.
    EXPECT_TRUE(ingesterFor(folderB.root())->digestsPaths().contains(QStringLiteral("b.wsz")));
}

TEST_F(SkinLibraryModelFixture, ScanAndResetDuringAPassOrAResetChangeNothing)
{
    folderA.file(QStringLiteral("a.wsz"));
    storeFolder(folderA.root());
    Tavlen::SkinLibraryModel& library = make();
    const auto ingester = ingesterFor(folderA.root());
    ingester->hold();
    library.scan(false);
    ASSERT_TRUE(pumpUntil([&] { return ingester->heldCount() > 0; }));
    const QStringList before = events;

    // While a pass runs, scan and resetIndex emit nothing at all.
    library.scan(true);
    library.resetIndex();

    EXPECT_EQ(events, before);
    ingester->release();
    ASSERT_TRUE(waitForPasses(1));
    clock.advance(2s); // the start-up request: a second pass of its own
    ASSERT_TRUE(waitForPasses(2));

    // During a reset held at the open.
    model.reset();
    events.clear();
    opener.hold();
    Tavlen::SkinLibraryModel& resetting = make();
    resetting.resetIndex();
    ASSERT_EQ(opener.held(), 1);
    // While the open is held, the progress text already reads as scanning.
    EXPECT_EQ(resetting.progressText(), QStringLiteral("Scanning\u2026"));
    resetting.scan(false);
    resetting.resetIndex();
    // Only the held reset's start is recorded; the later scan and reset added nothing.
    EXPECT_EQ(events, QStringList{QStringLiteral("isIndexing true")});
    opener.release();
    ASSERT_TRUE(waitForPasses(1));
}

TEST_F(SkinLibraryModelFixture, DownloadsDuringAPassCauseExactlyOneMorePass)
{
    folderA.file(QStringLiteral("a.wsz"));
    storeFolder(folderA.root());
    Tavlen::SkinLibraryModel& library = make();
    const auto ingester = ingesterFor(folderA.root());
    ingester->hold();
    library.scan(false);
    ASSERT_TRUE(pumpUntil([&] { return ingester->heldCount() > 0; }));

    // Three downloads arrive while the pass is held. Together they cause a single further pass:
    // a.wsz plus d1 to d3 gives 4 files after 2 passes.
    for (const QString& name : {QStringLiteral("d1.wsz"), QStringLiteral("d2.wsz"), QStringLiteral("d3.wsz")}) {
        folderA.file(QStringLiteral("Museum/") + name);
        TestSupport::runTask(library.addDownloaded(QUrl::fromLocalFile(folderA.path(QStringLiteral("Museum/") + name))));
    }
    ingester->release();

    ASSERT_TRUE(waitForPasses(2));
    EXPECT_EQ(library.counts()->files, 4);
}

TEST_F(SkinLibraryModelFixture, ADownloadInsideTheFolderIsAddedWithoutAPass)
{
    storeFolder(folderA.root());
    Tavlen::SkinLibraryModel& library = make();
    library.scan(false);
    ASSERT_TRUE(waitForPasses(1));
    folderA.file(QStringLiteral("Museum/x.wsz"));
    TestSupport::LogCapture log;

    // With the indexer idle, a download inside the folder is digested alone by its relative path
    // and the counts are updated, all without a pass.
    TestSupport::runTask(library.addDownloaded(QUrl::fromLocalFile(folderA.path(QStringLiteral("Museum/x.wsz")))));

    EXPECT_EQ(ingesterFor(folderA.root())->digestsPaths(), QStringList{QStringLiteral("Museum/x.wsz")});
    ASSERT_TRUE(library.counts());
    EXPECT_EQ(library.counts()->files, 1);
    EXPECT_EQ(passesFinished(), 1);
    EXPECT_FALSE(library.isIndexing());

    // Outside the folder: a sibling sharing its name as a prefix, a path climbing out of it.
    for (const QString& outside :
         {folderA.root() + QStringLiteral("-old/x.wsz"), folderA.root() + QStringLiteral("/../x.wsz")}) {
        // Paths outside the folder are neither digested nor scanned. The "-old" sibling shows that
        // a shared text prefix does not count as inside.
        TestSupport::runTask(library.addDownloaded(QUrl::fromLocalFile(outside)));
        EXPECT_FALSE(library.isIndexing());
    }
    // The only digest call is the earlier one, and no failure was logged.
    EXPECT_EQ(ingesterFor(folderA.root())->digestsCalls(), 1);
    EXPECT_TRUE(log.lines().filter(QStringLiteral("failed")).isEmpty());
}

TEST_F(SkinLibraryModelFixture, ADownloadThatIsNoFileIsLoggedAndScanned)
{
    storeFolder(folderA.root());
    Tavlen::SkinLibraryModel& library = make();
    // A folder sits where the downloaded file should be, so digesting it fails with "not a file".
    folderA.folder(QStringLiteral("Museum/x.wsz"));
    TestSupport::LogCapture log;

    // The failure is logged and replaced by a full pass; errorMessage stays empty.
    TestSupport::runTask(library.addDownloaded(QUrl::fromLocalFile(folderA.path(QStringLiteral("Museum/x.wsz")))));

    EXPECT_TRUE(log.lines().contains(QStringLiteral("co.quorbel.tavlen.SkinLibrary: adding a downloaded skin failed: "
                                                    "The skins folder cannot be read: not a file: Museum/x.wsz")));
    EXPECT_TRUE(library.isIndexing());
    EXPECT_EQ(library.errorMessage(), std::nullopt);
    ASSERT_TRUE(waitForPasses(1));
}

TEST_F(SkinLibraryModelFixture, ADownloadMeetingAnotherAddOnTheIndexerScansWithoutALog)
{
    storeFolder(folderA.root());
    folderA.file(QStringLiteral("one.wsz")).file(QStringLiteral("two.wsz"));
    Tavlen::SkinLibraryModel& library = make();
    const auto ingester = ingesterFor(folderA.root());
    ingester->hold();
    TestSupport::LogCapture log;
    // The first add parks in the held ingester and is not awaited yet.
    auto first = library.addDownloaded(QUrl::fromLocalFile(folderA.path(QStringLiteral("one.wsz"))));
    ASSERT_TRUE(pumpUntil([&] { return ingester->heldCount() > 0; }));

    // The second add meets the busy indexer and falls back to a pass without logging a failure.
    TestSupport::runTask(library.addDownloaded(QUrl::fromLocalFile(folderA.path(QStringLiteral("two.wsz")))));

    EXPECT_TRUE(library.isIndexing());
    ingester->release();
    // Once the first add completes, one pass runs and both files are counted.
    TestSupport::runTask(std::move(first));
    ASSERT_TRUE(waitForPasses(1));
    EXPECT_TRUE(log.lines().filter(QStringLiteral("adding a downloaded skin failed")).isEmpty());
    EXPECT_EQ(library.counts()->files, 2);
}

TEST_F(SkinLibraryModelFixture, ProgressArrivesOnTheMainThreadOnlyWhileItsPassRuns)
{
    // Five files give the progress text "Indexing 5 of 5 changed files (5 in the folder)".
    for (int n = 0; n < 5; ++n)
        folderA.file(QStringLiteral("s%1.wsz").arg(n));
    storeFolder(folderA.root());
    Tavlen::SkinLibraryModel& library = make();
    // Records the thread of every progress signal. Each must be the main thread, while the
    // ingester's work runs on other threads.
    QList<QThread*> reportThreads;
    QObject::connect(&library, &Tavlen::SkinLibraryModel::progressChanged, &library,
                     [&] { reportThreads << QThread::currentThread(); });
    QStringList texts;
    QObject::connect(&library, &Tavlen::SkinLibraryModel::progressChanged, &library, [&] {
        if (const auto text = library.progressText())
            texts << *text;
    });

    library.scan(false);
    ASSERT_TRUE(waitForPasses(1));

    EXPECT_TRUE(texts.contains(QStringLiteral("Indexing 5 of 5 changed files (5 in the folder)")));
    EXPECT_EQ(texts.last(), QStringLiteral("Done"));
    for (QThread* thread : reportThreads)
        EXPECT_EQ(thread, QThread::currentThread());
    EXPECT_FALSE(ingesterFor(folderA.root())->threads().contains(QThread::currentThread()));
    // Progress is cleared once the pass ends.
    EXPECT_EQ(library.progress(), std::nullopt);

    // An unchanged folder: equal counts are not announced again.
    QSignalSpy counts(&library, &Tavlen::SkinLibraryModel::countsChanged);
    library.scan(false);
    ASSERT_TRUE(waitForPasses(2));
    EXPECT_EQ(counts.count(), 0);
}

TEST_F(SkinLibraryModelFixture, ChoosingAFolderAsksOnceAndAdoptsTheAnswer)
{
    storeFolder(folderA.root());
    Tavlen::SkinLibraryModel& library = make();

    library.chooseFolder();
    // A second call while the panel is still open asks nothing more.
    library.chooseFolder();
    ASSERT_EQ(panels->openRequests.size(), 1);
    const Tavlen::PanelRequest& request = panels->openRequests.first();
    EXPECT_EQ(request.message, QStringLiteral("Choose the folder of Winamp skins (.wsz) to index."));
    EXPECT_EQ(request.prompt, QStringLiteral("Choose"));
    EXPECT_TRUE(request.choosesFolders);
    EXPECT_FALSE(request.choosesFiles);
    EXPECT_FALSE(request.allowsMultiple);
    EXPECT_TRUE(request.applicationModal);
    EXPECT_EQ(request.startFolder, folderA.root());

    // A cancelled panel keeps the current folder.
    panels->answer(std::nullopt);
    TestSupport::runPending();
    EXPECT_EQ(library.folderPath(), folderA.root());

    library.chooseFolder();
    // The chosen folder is adopted and a pass starts at once.
    panels->answer(QStringList{folderB.root()});
    TestSupport::runPending();
    EXPECT_EQ(library.folderPath(), folderB.root());
    EXPECT_TRUE(library.isIndexing());
    ASSERT_TRUE(waitForPasses(1));
}

TEST_F(SkinLibraryModelFixture, DestroyingTheControllerDuringAPassEndsQuietly)
{
    folderA.file(QStringLiteral("a.wsz"));
    storeFolder(folderA.root());
    Tavlen::SkinLibraryModel& library = make();
    const auto ingester = ingesterFor(folderA.root());
    ingester->hold();
    library.scan(false);
    ASSERT_TRUE(pumpUntil([&] { return ingester->heldCount() > 0; }));
    const QStringList before = events;

    // The model is destroyed while its pass is parked in the ingester.
    model.reset();
    ingester->release();
    // The indexer lets go of the ingester once its pass has ended.
    ASSERT_TRUE(pumpUntil([&] { return ingester.use_count() == 2; }));
    TestSupport::runPending();

    // No signal is recorded after destruction.
    EXPECT_EQ(events, before);
}

TEST_F(SkinLibraryModelFixture, CancelScanReachesTheIndexerOnly)
{
    folderA.file(QStringLiteral("a.wsz")).file(QStringLiteral("b.wsz")).file(QStringLiteral("c.wsz"));
    storeFolder(folderA.root());
    Tavlen::SkinLibraryModel& library = make();
    library.cancelScan(); // no indexer yet: nothing
    const auto ingester = ingesterFor(folderA.root());
    ingester->hold();
    library.scan(false);
    ASSERT_TRUE(pumpUntil([&] { return ingester->heldCount() > 0; }));

    // A cancel during a held pass makes that pass end with a cancelled summary, and the folder is
    // left unchanged.
    library.cancelScan();
    ingester->release();

    ASSERT_TRUE(waitForPasses(1));
    ASSERT_TRUE(library.summary());
    EXPECT_TRUE(library.summary()->cancelled);
    EXPECT_EQ(library.folderPath(), folderA.root());
}
