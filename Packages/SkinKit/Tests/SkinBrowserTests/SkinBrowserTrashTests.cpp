// Moving a skin file to the Trash: paths that must never reach the remove closure, the file
// already gone, failures of the move and of the index update, thumbnails and the list; and the
// freedesktop trash itself in a temporary home.
#include "SkinBrowserModelFixture.h"

#include "SkinBrowser/TrashError.h"

#include "Support/UserFacingError.h"

#include "TestSupport/LogCapture.h"
#include "TestSupport/TemporaryFolder.h"

#include "SkinLibraryTestSupport/SkinsFolderBuilder.h"

#include <QDir>
#include <QFileInfo>
#include <QEventLoop>
#include <QSignalSpy>
#include <QTimer>

using SkinBrowser::SkinBrowserModel;
using SkinBrowser::TrashError;
using SkinBrowserTestSupport::FakeSkinIndexReading;
using SkinBrowserTestSupport::SkinBrowserRecorder;
using SkinLibrary::SkinRecord;
using SkinLibrary::SkinStatus;

namespace {

// Ids 1…5 in this order; 2, 3 and 5 share the file "shared/x.wsz"; 4 has two files.
QList<SkinRecord> trashRecords()
{
    QList<SkinRecord> records{
        FakeSkinIndexReading::record(1, QStringLiteral("A1"), SkinStatus::ok, QStringLiteral("a1.wsz")),
        FakeSkinIndexReading::record(2, QStringLiteral("A2"), SkinStatus::ok, QStringLiteral("shared/x.wsz")),
        FakeSkinIndexReading::record(3, QStringLiteral("A3"), SkinStatus::ok, QStringLiteral("shared/x.wsz")),
        FakeSkinIndexReading::record(4, QStringLiteral("A4"), SkinStatus::partial, QStringLiteral("two.wsz")),
        FakeSkinIndexReading::record(5, QStringLiteral("A5"), SkinStatus::ok, QStringLiteral("shared/x.wsz"))};
    // Index 3 is id 4; a file count of 2 marks it as a skin that keeps another file, so trashing
    // "two.wsz" drops its row without dropping a thumbnail hash.
    records[3].fileCount = 2;
    return records;
}

} // namespace

// Loads the five records before each test and counts `trashed` signals. It then clears the
// reader's calls, so every assertion on `reader->calls()` sees only the requests the trash itself
// makes.
class SkinBrowserTrashFixture : public SkinBrowserModelFixture {
protected:
    SkinBrowserTrashFixture()
    {
        // Ten rows per page holds all five records in the first page, so every test starts with
        // ids 1 to 5 listed in record order.
        pageSize = 10;
        reader->setRecords(trashRecords());
        makeModel();
        QObject::connect(model.get(), &SkinBrowserModel::trashed, [this] { ++trashedCalls; });
        // `appeared()` starts the first load, and `runPending()` lets it finish before the test
        // body runs.
        model->appeared();
        TestSupport::runPending();
        // Without this, the load's own counts and page requests would appear in each test's call
        // checks.
        reader->clearCalls();
    }

    // Runs `moveToTrash` to completion and returns its result. When `name` is given, messages
    // quote it in place of the file's last path component.
    bool trash(const QString& path, std::optional<QString> name = std::nullopt)
    {
        return TestSupport::runTask(model->moveToTrash(path, std::move(name)));
    }

    // The number of `trashed` signals since the model was made, across every trash call in the
    // test.
    int trashedCalls = 0;
};

TEST_F(SkinBrowserTrashFixture, PathsOutsideTheFolderNeverReachTheRemoveClosure)
{
    struct OutsideCase {
        QString path;
        QString message;
    };
    // Each path resolves to the skins folder itself or above it. The message quotes the last
    // component of the path as written: "sub/../../library2/y.wsz" gives "y.wsz", "sub/.." gives
    // "..", and the empty path gives an empty name.
    const QList<OutsideCase> cases{
        {QStringLiteral("../x.wsz"), QStringLiteral("\u201Cx.wsz\u201D is not in the skins folder.")},
        {QStringLiteral("sub/../../library2/y.wsz"), QStringLiteral("\u201Cy.wsz\u201D is not in the skins folder.")},
        {QStringLiteral(""), QStringLiteral("\u201C\u201D is not in the skins folder.")},
        {QStringLiteral("."), QStringLiteral("\u201C.\u201D is not in the skins folder.")},
        {QStringLiteral("sub/.."), QStringLiteral("\u201C..\u201D is not in the skins folder.")},
    };
    for (const OutsideCase& c : cases) {
        // Clears the previous case's message, so each check sees only the error this path set.
        model->setTrashError(std::nullopt);
        EXPECT_FALSE(trash(c.path)) << qPrintable(c.path);
        EXPECT_EQ(model->trashError(), c.message) << qPrintable(c.path);
    }
    // A given name replaces the file name in the message, even when the path is refused before any
    // move.
    EXPECT_FALSE(trash(QStringLiteral("../x.wsz"), QStringLiteral("Named")));
    EXPECT_EQ(model->trashError(), QStringLiteral("\u201CNamed\u201D is not in the skins folder."));
    // None of the refused paths reached the remove closure or the index, and none counted as
    // trashed.
    EXPECT_TRUE(recorder->removed().isEmpty());
    EXPECT_TRUE(reader->calls().isEmpty());
    EXPECT_EQ(trashedCalls, 0);
}

TEST_F(SkinBrowserTrashFixture, WithoutAFolderNothingHappens)
{
    // With no skins folder there is nothing to resolve against. The call returns false without an
    // error message and without calling the remove closure.
    folder.reset();
    EXPECT_FALSE(trash(QStringLiteral("a1.wsz")));
    EXPECT_EQ(model->trashError(), std::nullopt);
    EXPECT_TRUE(recorder->removed().isEmpty());
}

TEST_F(SkinBrowserTrashFixture, AFailedMoveChangesNothingAndNamesTheFile)
{
    recorder->setRemoveOutcome(SkinBrowserRecorder::RemoveOutcome::error,
                               std::make_exception_ptr(Support::PlainError(QStringLiteral("denied"))));
    // The model resolves the path against the folder, calls the remove closure, and gets the error
    // it throws.
    EXPECT_FALSE(trash(QStringLiteral("deep/sub/x.wsz")));
    EXPECT_EQ(model->trashError(), QStringLiteral("Couldn\u2019t move \u201Cx.wsz\u201D to the Trash. denied"));
    // The closure got the path joined to the folder, /skins/library here, so the failure came from
    // the move itself. Nothing after it ran: the list, the index, the thumbnails and the signal
    // are all untouched.
    EXPECT_EQ(recorder->removed(), QStringList{QStringLiteral("/skins/library/deep/sub/x.wsz")});
    EXPECT_EQ(ids(model->items()), (QList<qint64>{1, 2, 3, 4, 5}));
    EXPECT_TRUE(reader->calls().isEmpty());
    EXPECT_TRUE(thumbnails->removed().isEmpty());
    EXPECT_EQ(trashedCalls, 0);

    // A `TrashError` is reported the same way as a plain error: the fixed prefix, then the error's
    // own text.
    recorder->setRemoveOutcome(SkinBrowserRecorder::RemoveOutcome::error,
                               std::make_exception_ptr(TrashError::failed(QStringLiteral("Read-only file system"))));
    EXPECT_FALSE(trash(QStringLiteral("a1.wsz"), QStringLiteral("First")));
    EXPECT_EQ(model->trashError(),
              QStringLiteral("Couldn\u2019t move \u201CFirst\u201D to the Trash. Read-only file system"));
}

TEST_F(SkinBrowserTrashFixture, TrashedSignalComesOnlyWhenTheFileLeft)
{
    QStringList heard;
    // A second receiver, so the test can see whether the signal fired, separately from the
    // fixture's counter.
    QObject::connect(model.get(), &SkinBrowserModel::trashed, [&heard] { heard << QStringLiteral("signal"); });

    recorder->setRemoveOutcome(SkinBrowserRecorder::RemoveOutcome::error,
                               std::make_exception_ptr(Support::PlainError(QStringLiteral("denied"))));
    EXPECT_FALSE(trash(QStringLiteral("a1.wsz")));
    EXPECT_TRUE(heard.isEmpty());

    // A file that is already gone counts as having left the folder: the call returns true and the
    // signal fires once.
    recorder->setRemoveOutcome(SkinBrowserRecorder::RemoveOutcome::notFound);
    EXPECT_TRUE(trash(QStringLiteral("a1.wsz")));
    EXPECT_EQ(heard, (QStringList{QStringLiteral("signal")}));
}

TEST_F(SkinBrowserTrashFixture, AFileAlreadyGoneIsDroppedFromIndexAndList)
{
    recorder->setRemoveOutcome(SkinBrowserRecorder::RemoveOutcome::notFound);
    reader->gate(Requirement::counts).close(); // holds the refresh, so the list shows the drop
    // Captures log output, so the test can check that the "already gone" path was taken.
    TestSupport::LogCapture log;
    QSignalSpy removedRows(model.get(), &SkinBrowserModel::itemsRemoved);
    EXPECT_TRUE(trash(QStringLiteral("shared/x.wsz")));
    EXPECT_TRUE(log.contains(QStringLiteral("trash: file already gone, dropping it from the index")));
    // The index is asked to remove the path relative to the folder, not the absolute path handed
    // to the closure.
    EXPECT_EQ(reader->calls(Requirement::removeFile).at(0).text, QStringLiteral("shared/x.wsz"));
    // Ids 2, 3 and 5 all name "shared/x.wsz", so one missing file takes all three rows.
    EXPECT_EQ(ids(model->items()), (QList<qint64>{1, 4}));
    // One signal per contiguous run, from the back.
    ASSERT_EQ(removedRows.size(), 2);
    // Ids 2, 3 and 5 sit in rows 1, 2 and 4. The back run is row 4 alone (start 4, count 1); then
    // comes rows 1–2 (start 1, count 2). Going from the back keeps the earlier row numbers valid
    // while later ones go.
    EXPECT_EQ(removedRows.at(0).at(0).value<qsizetype>(), 4);
    EXPECT_EQ(removedRows.at(0).at(1).value<qsizetype>(), 1);
    EXPECT_EQ(removedRows.at(1).at(0).value<qsizetype>(), 1);
    EXPECT_EQ(removedRows.at(1).at(1).value<qsizetype>(), 2);
    EXPECT_EQ(model->trashError(), std::nullopt);
    EXPECT_EQ(trashedCalls, 1);
}

TEST_F(SkinBrowserTrashFixture, ALostHashDropsTheThumbnailBeforeTheRowsLeave)
{
    reader->gate(Requirement::counts).close();
    // Starts at -1, so a thumbnail removal that never happens cannot pass as a row count.
    qsizetype rowsWhenDropped = -1;
    thumbnails->onRemove = [&](const QString&) { rowsWhenDropped = model->items().size(); };
    EXPECT_TRUE(trash(QStringLiteral("a1.wsz")));
    // Id 1's file was its only file, so the index gives back its hash, and the thumbnail stored
    // under that hash is removed.
    EXPECT_EQ(thumbnails->removed(), QStringList{FakeSkinIndexReading::record(1, QStringLiteral("A1")).hash});
    // Five rows were still listed when the thumbnail went, so the thumbnail is dropped before the
    // rows are removed.
    EXPECT_EQ(rowsWhenDropped, 5);
    EXPECT_EQ(ids(model->items()), (QList<qint64>{2, 3, 4, 5}));

    // A skin that keeps another file: no hash, thumbnails untouched.
    EXPECT_TRUE(trash(QStringLiteral("two.wsz")));
    // Still only id 1's removal: trashing id 4's file dropped its row but no thumbnail.
    EXPECT_EQ(thumbnails->removed().size(), 1);
    EXPECT_EQ(ids(model->items()), (QList<qint64>{2, 3, 5}));
}

TEST_F(SkinBrowserTrashFixture, AnIndexFailureAfterTheMoveStillCleansTheList)
{
    // Makes the index update throw after the move has already succeeded.
    reader->fail(Requirement::removeFile, std::make_exception_ptr(Support::PlainError(QStringLiteral("locked"))));
    reader->gate(Requirement::counts).close();
    // The file did leave, so the call still returns true and `trashed` fires. The error message
    // says the index is now behind.
    EXPECT_TRUE(trash(QStringLiteral("a1.wsz")));
    EXPECT_EQ(model->trashError(),
              QStringLiteral("\u201Ca1.wsz\u201D was moved to the Trash, but the index could not be updated. locked"));
    EXPECT_EQ(ids(model->items()), (QList<qint64>{2, 3, 4, 5}));
    // With the index update failed, no hash came back, so no thumbnail is removed.
    EXPECT_TRUE(thumbnails->removed().isEmpty());
    EXPECT_EQ(trashedCalls, 1);
}

TEST_F(SkinBrowserTrashFixture, ASuccessfulTrashRefreshesCountsAndReloadsAnActiveGrid)
{
    EXPECT_TRUE(trash(QStringLiteral("a1.wsz"), QStringLiteral("A1")));
    // Lets the counts refresh and grid reload that the trash schedules finish before they are
    // checked.
    TestSupport::runPending();
    EXPECT_EQ(trashedCalls, 1);
    EXPECT_EQ(reader->callCount(Requirement::counts), 1);
    EXPECT_EQ(reader->callCount(Requirement::skinsMatching), 1);
    EXPECT_EQ(model->counts()->skins, 4);
    EXPECT_EQ(ids(model->items()), (QList<qint64>{2, 3, 4, 5}));
    EXPECT_EQ(model->trashError(), std::nullopt);

    // A grid that is not active only gets fresh counts.
    auto idleModel = SkinBrowserModel::create(provider->function(), [this] { return folder; }, thumbnails,
                                              recorder->applySkin(), recorder->removeFile(), 10, 1,
                                              std::chrono::milliseconds(150), clock, clock);
    // Clears the main model's calls, so the counts below belong to the idle model's trash alone.
    reader->clearCalls();
    EXPECT_TRUE(TestSupport::runTask(idleModel->moveToTrash(QStringLiteral("two.wsz"), std::nullopt)));
    TestSupport::runPending();
    EXPECT_EQ(reader->callCount(Requirement::counts), 1);
    EXPECT_EQ(reader->callCount(Requirement::skinsMatching), 0);
}

TEST_F(SkinBrowserTrashFixture, TrashingARecordKeepsTheModelUntilItEnds)
{
    // Goes null once the model is deleted, so the test can see when it really dies.
    QPointer<SkinBrowserModel> watched(model.get());
    QEventLoop untilTrashed;
    QObject::connect(model.get(), &SkinBrowserModel::trashed, &untilTrashed, &QEventLoop::quit);
    // The index update waits at its gate, so the task is surely running when the caller lets go.
    reader->gate(Requirement::removeFile).close();
    model->moveToTrash(model->items().at(0));
    // Drops the test's own ownership while the trash task is still waiting at the gate.
    model.reset();
    // Runs any deferred deletion queued so far. The pointer still being set shows that the running
    // task keeps the model alive.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(watched);
    reader->gate(Requirement::removeFile).open();
    QTimer watchdog; // a hang fails the test instead of blocking the suite
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, &untilTrashed, &QEventLoop::quit);
    watchdog.start(std::chrono::minutes(1));
    // Returns when `trashed` fires or the watchdog times out; a timeout leaves `trashedCalls` at 0
    // and fails the test.
    untilTrashed.exec();
    EXPECT_EQ(trashedCalls, 1);
    EXPECT_EQ(recorder->removed(), QStringList{QStringLiteral("/skins/library/a1.wsz")});
    // Once the task has ended and deferred deletions have run, nothing holds the model any more.
    TestSupport::runPending();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(watched);
}

// The freedesktop trash ----------------------------------------------------------------------------

class SkinBrowserSystemTrash : public ::testing::Test {
protected:
    SkinBrowserSystemTrash()
        : savedHome_(qgetenv("HOME")), savedDataHome_(qgetenv("XDG_DATA_HOME"))
    {
        // Home and data home inside the temporary folder: the same file system as the skins
        // folder, and the user's real trash is never touched.
        qputenv("HOME", QFile::encodeName(temporary.filePath(QStringLiteral("home"))));
        qputenv("XDG_DATA_HOME", QFile::encodeName(temporary.filePath(QStringLiteral("home/.local/share"))));
        // Makes the data home exist before any file is trashed into it.
        QDir().mkpath(temporary.filePath(QStringLiteral("home/.local/share")));
    }

    // Restores both variables. `qgetenv` gives an empty array for an unset variable, so an empty
    // saved data home is restored by unsetting it.
    ~SkinBrowserSystemTrash() override
    {
        qputenv("HOME", savedHome_);
        if (savedDataHome_.isEmpty())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", savedDataHome_);
    }

    // Declared before `skins`, whose initializer calls `temporary.filePath`. Members are built in
    // declaration order.
    TestSupport::TemporaryFolder temporary;
    SkinLibraryTestSupport::SkinsFolderBuilder skins{temporary.filePath(QStringLiteral("home/Skins"))};

private:
    QByteArray savedHome_;
    QByteArray savedDataHome_;
};

TEST_F(SkinBrowserSystemTrash, MovesTheFileIntoTheTrash)
{
    skins.file(QStringLiteral("sub/x.wsz"), QByteArray("archive"));
    SkinBrowserModel::systemTrash(skins.path(QStringLiteral("sub/x.wsz")));
    EXPECT_FALSE(QFileInfo::exists(skins.path(QStringLiteral("sub/x.wsz"))));
    const QString trash = temporary.filePath(QStringLiteral("home/.local/share/Trash"));
    // The trashed file keeps its base name and its bytes under Trash/files, and a matching
    // .trashinfo goes under Trash/info.
    EXPECT_EQ(temporary.read(QStringLiteral("home/.local/share/Trash/files/x.wsz")), QByteArray("archive"));
    EXPECT_TRUE(QFileInfo::exists(trash + QStringLiteral("/info/x.wsz.trashinfo")));
}

TEST_F(SkinBrowserSystemTrash, NothingThereIsNotFound)
{
    skins.folder(QStringLiteral("sub"));
    try {
        SkinBrowserModel::systemTrash(skins.path(QStringLiteral("sub/missing.wsz")));
        // Reached only if `systemTrash` returned normally for a missing file.
        FAIL() << "a missing file was trashed";
    } catch (const TrashError& error) {
        // A missing path must be reported as `notFound`, the kind the grid treats as "already
        // gone".
        EXPECT_EQ(error.kind, TrashError::Kind::notFound);
        EXPECT_EQ(error.description(), QStringLiteral("The file \u201Cmissing.wsz\u201D doesn\u2019t exist."));
    }
}

TEST_F(SkinBrowserSystemTrash, ADanglingLinkIsNotNotFound)
{
    // Something is there, so the grid must not drop it from the index as "already gone". Qt 6.4's
    // QFile::moveToTrash refuses a link whose target is missing, so the move fails and says why.
    skins.link(QStringLiteral("dangling.wsz"), skins.path(QStringLiteral("nowhere.wsz")));
    try {
        SkinBrowserModel::systemTrash(skins.path(QStringLiteral("dangling.wsz")));
        // Reached only if the move succeeded, in which case the link has left the skins folder.
        EXPECT_FALSE(QFileInfo(skins.path(QStringLiteral("dangling.wsz"))).isSymLink());
    } catch (const TrashError& error) {
        EXPECT_EQ(error.kind, TrashError::Kind::failed);
        EXPECT_FALSE(error.description().isEmpty());
        EXPECT_TRUE(QFileInfo(skins.path(QStringLiteral("dangling.wsz"))).isSymLink());
    }
}
