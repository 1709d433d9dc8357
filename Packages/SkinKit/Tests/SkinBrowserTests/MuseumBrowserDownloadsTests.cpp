// The museum grid's badges (which skins the library holds), the cell's main action, downloads
// from start to apply or failure, the downloader's look-up of existing content, screenshots, and
// the per-entry notifications.
#include "MuseumBrowserModelFixture.h"

#include "SkinMuseum/MuseumError.h"

#include "Support/CancellationSource.h"
#include "Support/CancelledError.h"
#include "Support/UserFacingError.h"

#include "TestSupport/LogCapture.h"

#include <QSignalSpy>

using SkinBrowser::MuseumBrowserModel;
using SkinBrowser::MuseumDownloadState;
using SkinBrowser::MuseumPrimaryActionResult;
using SkinBrowserTestSupport::museumMD5;
using SkinBrowserTestSupport::museumPage;
using SkinBrowserTestSupport::museumSkin;
using SkinBrowserTestSupport::museumSkins;
using SkinMuseum::MuseumDownloadResult;
using SkinMuseum::MuseumError;

// Adds nothing to the fixture; it gathers these tests under their own suite name.
class MuseumBrowserDownloadsTest : public MuseumBrowserModelFixture {};

// Badges -----------------------------------------------------------------------------------------

TEST_F(MuseumBrowserDownloadsTest, BadgesAskTheIndexForThePageInOrderAndUseEachRecordsFile)
{
    // The page lists skins 3, 1, 2 out of numeric order, so the lookup's MD5 list shows it keeps
    // page order rather than sorting. Skin 3 has no record, so it gets no badge.
    paging->setPage(browse(), museumPage(museumSkins({3, 1, 2}), false));
    reader->setRecords({libraryRecord(1, QStringLiteral("Museum/One.wsz")),
                        libraryRecord(2, QStringLiteral("Mine/renamed copy.wsz"))});
    showLoaded();

    const QList<SkinBrowserTestSupport::FakeSkinIndexReading::Call> asked = reader->calls(IndexRequirement::skinsWithMD5s);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.at(0).md5s, (QStringList{museumMD5(3), museumMD5(1), museumMD5(2)}));
    const QHash<QString, QString> expected{{museumMD5(1), QStringLiteral("/skins/Museum/One.wsz")},
                                           {museumMD5(2), QStringLiteral("/skins/Mine/renamed copy.wsz")}};
    // downloaded maps each held skin's MD5 to its record's file under the skins folder, even when
    // the file was renamed or sits in another subfolder.
    EXPECT_EQ(model->downloaded(), expected);
    EXPECT_TRUE(model->isDownloaded(museumSkin(2)));
    EXPECT_FALSE(model->isDownloaded(museumSkin(3)));
}

TEST_F(MuseumBrowserDownloadsTest, WithoutSkinsFolderIndexOrSkinsTheBadgesAskNothing)
{
    // No skins on screen.
    makeModel();
    // With nothing on screen, indexDidChange does not call the provider at all.
    model->indexDidChange();
    TestSupport::runPending();
    EXPECT_EQ(provider->calls(), 0);

    // No skins folder.
    recorder->folder.reset();
    // With the folder gone, neither showLoaded nor indexDidChange calls the provider.
    showLoaded();
    model->indexDidChange();
    TestSupport::runPending();
    EXPECT_EQ(provider->calls(), 0);

    // No open index.
    recorder->folder = QStringLiteral("/skins");
    // Here the provider is called but gives no reader. The result is an empty badge map, no index
    // query, and no logged failure, so a missing index is not treated as an error.
    provider->reader.reset();
    TestSupport::LogCapture log;
    model->indexDidChange();
    TestSupport::runPending();
    EXPECT_EQ(provider->calls(), 1);
    EXPECT_TRUE(reader->calls().isEmpty());
    EXPECT_TRUE(model->downloaded().isEmpty());
    EXPECT_FALSE(log.contains(QStringLiteral("museum badge lookup failed")));
}

TEST_F(MuseumBrowserDownloadsTest, AfterATrashTheIndexChangeRemovesTheBadgesOfAbsentSkins)
{
    reader->setRecords({libraryRecord(0, QStringLiteral("a.wsz")), libraryRecord(1, QStringLiteral("b.wsz"))});
    showLoaded();
    ASSERT_EQ(model->downloaded().size(), 2);

    // Skin 0 has left the index, as after a trash. The next index change must drop its badge.
    reader->setRecords({libraryRecord(1, QStringLiteral("b.wsz"))});
    model->indexDidChange();
    TestSupport::runPending();
    EXPECT_EQ(model->downloaded(), (QHash<QString, QString>{{museumMD5(1), QStringLiteral("/skins/b.wsz")}}));
    // The lookup still sends 60 MD5s, one per skin on screen, not just the two that had badges.
    EXPECT_EQ(reader->calls(IndexRequirement::skinsWithMD5s).last().md5s.size(), 60);
}

TEST_F(MuseumBrowserDownloadsTest, ALookUpBegunBeforeADownloadEndedKeepsThatBadge)
{
    showLoaded();
    const QString path = QStringLiteral("/skins/Museum/Seven.wsz");
    downloader->setResult(museumMD5(7), MuseumDownloadResult::added(path));
    // A lookup that reads the index as it was before the download.
    reader->gate(IndexRequirement::skinsWithMD5s).close();
    model->indexDidChange();
    TestSupport::runPending();

    // While the lookup is held, the download ends and sets the badge for skin 7.
    ASSERT_EQ(model->primaryAction(museumSkin(7)), MuseumPrimaryActionResult::started);
    TestSupport::runPending();
    ASSERT_TRUE(model->isDownloaded(museumSkin(7)));

    // The held lookup now completes. Its answer lacks skin 7, yet the badge the download set
    // stays, because the lookup began before the download ended.
    reader->gate(IndexRequirement::skinsWithMD5s).open();
    TestSupport::runPending();
    EXPECT_EQ(model->downloaded().value(museumMD5(7)), path);

    // A lookup begun after the download still has the last word.
    model->indexDidChange();
    // This lookup starts after the download and reads the fake, whose records never gained skin 7,
    // so the badge goes.
    TestSupport::runPending();
    EXPECT_FALSE(model->isDownloaded(museumSkin(7)));
}

TEST_F(MuseumBrowserDownloadsTest, AFailingLookUpIsLoggedAndChangesNothing)
{
    reader->setRecords({libraryRecord(0, QStringLiteral("a.wsz"))});
    showLoaded();
    const QHash<QString, QString> before = model->downloaded();
    ASSERT_EQ(before.size(), 1);
    reader->setRecords({});

    TestSupport::LogCapture log;
    // A lookup that throws leaves the badges as they were, even though the records are now empty.
    // It logs the error's message under the museum category.
    reader->fail(IndexRequirement::skinsWithMD5s,
                 std::make_exception_ptr(Support::PlainError(QStringLiteral("The index is locked."))));
    model->indexDidChange();
    TestSupport::runPending();
    EXPECT_EQ(model->downloaded(), before);
    EXPECT_TRUE(log.contains(QStringLiteral("co.quorbel.tavlen.SkinMuseum: museum badge lookup failed: The index is locked.")))
        << log.lines().join('\n').toStdString();

    reader->fail(IndexRequirement::skinsWithMD5s, nullptr);
    // A provider that throws is logged with the same message form and also leaves the badges
    // untouched.
    provider->error = std::make_exception_ptr(Support::PlainError(QStringLiteral("No index here.")));
    model->indexDidChange();
    TestSupport::runPending();
    EXPECT_EQ(model->downloaded(), before);
    EXPECT_TRUE(log.contains(QStringLiteral("museum badge lookup failed: No index here.")));
}

TEST_F(MuseumBrowserDownloadsTest, NextPagesAreBadgedAndReloadKeepsBadgesAndDownloads)
{
    // Record 61 is not on the first page, so it gets no badge until a later page brings skin 61.
    reader->setRecords({libraryRecord(61, QStringLiteral("later.wsz"))});
    showLoaded();
    EXPECT_TRUE(model->downloaded().isEmpty());
    model->loadMoreIfNeeded(model->items().last());
    TestSupport::runPending();
    EXPECT_EQ(reader->calls(IndexRequirement::skinsWithMD5s).last().md5s.size(), 60); // only the kept skins
    EXPECT_EQ(model->downloaded().value(museumMD5(61)), QStringLiteral("/skins/later.wsz"));

    // With both the download and the page load held, reload empties the rows at once. It keeps the
    // badges and the running state of skin 5.
    downloader->gate.close();
    ASSERT_EQ(model->primaryAction(museumSkin(5)), MuseumPrimaryActionResult::started);
    paging->gate(PagingRequirement::page).close();
    model->reload();
    TestSupport::runPending();
    EXPECT_TRUE(model->items().isEmpty());
    EXPECT_EQ(model->downloaded().value(museumMD5(61)), QStringLiteral("/skins/later.wsz"));
    EXPECT_EQ(model->downloads().value(museumMD5(5)), MuseumDownloadState::running());
}

// The main action --------------------------------------------------------------------------------

TEST_F(MuseumBrowserDownloadsTest, ADownloadedSkinIsAppliedEvenWithoutAFolderNow)
{
    reader->setRecords({libraryRecord(4, QStringLiteral("Museum/Four.wsz"))});
    showLoaded();
    recorder->folder.reset();

    // A badged skin is applied from its recorded path without reading the folder. An unbadged skin
    // needs a folder, so it returns needsFolder and no download starts.
    EXPECT_EQ(model->primaryAction(museumSkin(4)), MuseumPrimaryActionResult::applied);
    EXPECT_EQ(recorder->applied(), QStringList{QStringLiteral("/skins/Museum/Four.wsz")});
    EXPECT_EQ(model->primaryAction(museumSkin(5)), MuseumPrimaryActionResult::needsFolder);
    TestSupport::runPending();
    EXPECT_TRUE(downloader->calls().isEmpty());
    EXPECT_TRUE(model->downloads().isEmpty());
}

TEST_F(MuseumBrowserDownloadsTest, TwoQuickTapsStartOneDownload)
{
    showLoaded();
    downloader->gate.close();
    EXPECT_EQ(model->primaryAction(museumSkin(7)), MuseumPrimaryActionResult::started);
    // The second tap finds the download already running and returns busy. The downloader is
    // therefore called once, with the folder read at the first tap.
    EXPECT_EQ(model->primaryAction(museumSkin(7)), MuseumPrimaryActionResult::busy);
    TestSupport::runPending();
    EXPECT_EQ(downloader->calls().size(), 1);
    EXPECT_EQ(downloader->calls().at(0).folder, QStringLiteral("/skins"));
    EXPECT_EQ(model->downloads().value(museumMD5(7)), MuseumDownloadState::running());
}

// Downloads --------------------------------------------------------------------------------------

TEST_F(MuseumBrowserDownloadsTest, AnAddedSkinIsIndexedFirstThenMarkedClearedLoggedAndApplied)
{
    showLoaded();
    const QString path = QStringLiteral("/skins/Museum/Seven.wsz");
    downloader->setResult(museumMD5(7), MuseumDownloadResult::added(path));
    // Holding indexAdded shows the order of steps: the file is indexed before the skin is marked
    // downloaded, its state cleared and the skin applied.
    recorder->indexAddedGate.close();
    TestSupport::LogCapture log;

    ASSERT_EQ(model->primaryAction(museumSkin(7)), MuseumPrimaryActionResult::started);
    TestSupport::runPending();
    EXPECT_EQ(recorder->indexAdded(), QStringList{path});
    EXPECT_TRUE(recorder->indexAddedFinished().isEmpty());
    EXPECT_EQ(model->downloads().value(museumMD5(7)), MuseumDownloadState::running());
    EXPECT_FALSE(model->isDownloaded(museumSkin(7)));
    // While indexing is held, the download still shows as running, with no badge and no apply.
    EXPECT_TRUE(recorder->applied().isEmpty());

    recorder->indexAddedGate.open();
    TestSupport::runPending();
    EXPECT_EQ(model->downloaded().value(museumMD5(7)), path);
    EXPECT_FALSE(model->downloads().contains(museumMD5(7)));
    // The log proves indexAdded ran before apply.
    EXPECT_EQ(recorder->log(), (QStringList{QStringLiteral("indexAdded ") + path, QStringLiteral("apply ") + path}));
    EXPECT_TRUE(log.contains(QStringLiteral("co.quorbel.tavlen.SkinMuseum: museum skin ") + museumMD5(7)
                             + QStringLiteral(" ready")));

    // Once the skin is downloaded, the action applies it without a second download.
    EXPECT_EQ(model->primaryAction(museumSkin(7)), MuseumPrimaryActionResult::applied);
    EXPECT_EQ(downloader->calls().size(), 1);
}

TEST_F(MuseumBrowserDownloadsTest, ContentTheLibraryHadIsNotIndexedAgainButAppliedTheSameWay)
{
    showLoaded();
    const QString path = QStringLiteral("/skins/Old/Same.wsz");
    // alreadyHad skips indexAdded but otherwise ends like added: a badge, a cleared state, an
    // apply and the ready log line.
    downloader->setResult(museumMD5(8), MuseumDownloadResult::alreadyHad(path));
    TestSupport::LogCapture log;
    model->primaryAction(museumSkin(8));
    TestSupport::runPending();

    EXPECT_TRUE(recorder->indexAdded().isEmpty());
    EXPECT_EQ(model->downloaded().value(museumMD5(8)), path);
    EXPECT_TRUE(model->downloads().isEmpty());
    EXPECT_EQ(recorder->applied(), QStringList{path});
    EXPECT_TRUE(log.contains(QStringLiteral("museum skin ") + museumMD5(8) + QStringLiteral(" ready")));
}

TEST_F(MuseumBrowserDownloadsTest, AFailedDownloadShowsItsMessageForThatSkinOnlyAndMayBeTappedAgain)
{
    showLoaded();
    downloader->setError(museumMD5(1), std::make_exception_ptr(MuseumError::tooLarge()));
    downloader->gate.close();
    TestSupport::LogCapture log;
    model->primaryAction(museumSkin(1));
    model->primaryAction(museumSkin(2));
    // Skin 1 is set to fail and both downloads are held. releaseOne lets only one held call go, so
    // one failure shows while skin 2 stays running.
    ASSERT_TRUE(downloader->gate.releaseOne());
    TestSupport::runPending();

    EXPECT_EQ(model->downloads().value(museumMD5(1)),
              MuseumDownloadState::failed(QStringLiteral("The skin is too large to download.")));
    EXPECT_EQ(model->downloads().value(museumMD5(2)), MuseumDownloadState::running());
    EXPECT_FALSE(model->isDownloaded(museumSkin(1)));
    // A download failure is shown on its cell and is not logged under the museum category.
    EXPECT_FALSE(log.contains(QStringLiteral("SkinMuseum"))) << log.lines().join('\n').toStdString();

    downloader->gate.open();
    TestSupport::runPending();
    EXPECT_TRUE(model->isDownloaded(museumSkin(2)));

    downloader->setResult(museumMD5(1), MuseumDownloadResult::added(QStringLiteral("/skins/Museum/1.wsz")));
    EXPECT_EQ(model->primaryAction(museumSkin(1)), MuseumPrimaryActionResult::started);
    EXPECT_EQ(model->downloads().value(museumMD5(1)), MuseumDownloadState::running());
    TestSupport::runPending();
    // The third call is the retry of skin 1, so a failed state does not block a new start.
    EXPECT_EQ(downloader->calls().size(), 3);
    EXPECT_TRUE(model->isDownloaded(museumSkin(1)));
}

TEST_F(MuseumBrowserDownloadsTest, AFailureToIndexTheFileFailsTheDownload)
{
    showLoaded();
    // An index-added closure that fails: the download is failed, nothing is marked or applied.
    model = MuseumBrowserModel::create(
        paging, downloader, screenshots, recorder->folderFunction(), provider->function(),
        [](QString) -> QCoro::Task<void> {
            // The closure throws before any suspension. The co_return after it only makes the
            // lambda a coroutine. Its message becomes the download's failure text.
            throw Support::PlainError(QStringLiteral("The index could not be written."));
            co_return;
        },
        recorder->applySkin(), recorder->showsNSFW(), recorder->setShowsNSFW(), 60, 12, std::chrono::milliseconds(400),
        clock);
    model->primaryAction(museumSkin(3));
    TestSupport::runPending();
    EXPECT_EQ(model->downloads().value(museumMD5(3)),
              MuseumDownloadState::failed(QStringLiteral("The index could not be written.")));
    EXPECT_FALSE(model->isDownloaded(museumSkin(3)));
    EXPECT_TRUE(recorder->applied().isEmpty());
}

TEST_F(MuseumBrowserDownloadsTest, ACancelledDownloadLeavesNoStateToShow)
{
    showLoaded();
    // A cancellation is not a failure: the entry is removed without a message, and the next tap
    // starts the download anew.
    downloader->setError(museumMD5(3), std::make_exception_ptr(Support::CancelledError()));
    model->primaryAction(museumSkin(3));
    TestSupport::runPending();
    EXPECT_FALSE(model->downloads().contains(museumMD5(3)));
    EXPECT_FALSE(model->isDownloaded(museumSkin(3)));
    EXPECT_EQ(model->primaryAction(museumSkin(3)), MuseumPrimaryActionResult::started);
}

TEST_F(MuseumBrowserDownloadsTest, TheDownloaderFindsExistingContentThroughTheIndex)
{
    // The same content under another MD5 (the museum's file differs, its archive does not).
    SkinLibrary::SkinRecord held = libraryRecord(900, QStringLiteral("Elsewhere/Nine.wsz"));
    reader->setRecords({held});
    // The model answers the downloader's hash query through skinWithHash. A found record yields
    // its primary path joined to the action's folder.
    downloader->existingHash = held.hash;
    showLoaded();

    // A known hash: the record's file in the action's folder.
    model->primaryAction(museumSkin(9));
    TestSupport::runPending();
    ASSERT_EQ(downloader->existingOutcomes().size(), 1);
    EXPECT_EQ(downloader->existingOutcomes().at(0).path, QStringLiteral("/skins/Elsewhere/Nine.wsz"));
    EXPECT_EQ(reader->calls(IndexRequirement::skinWithHash).last().text, held.hash);

    // An unknown hash.
    downloader->existingHash = QString(64, QLatin1Char('e'));
    model->primaryAction(museumSkin(10));
    TestSupport::runPending();
    ASSERT_EQ(downloader->existingOutcomes().size(), 2);
    EXPECT_EQ(downloader->existingOutcomes().at(1).path, std::nullopt);
    EXPECT_FALSE(downloader->existingOutcomes().at(1).error);

    // No index open.
    provider->reader.reset();
    model->primaryAction(museumSkin(11));
    TestSupport::runPending();
    ASSERT_EQ(downloader->existingOutcomes().size(), 3);
    EXPECT_EQ(downloader->existingOutcomes().at(2).path, std::nullopt);
    EXPECT_FALSE(downloader->existingOutcomes().at(2).error);
    EXPECT_TRUE(model->isDownloaded(museumSkin(11)));

    // An index error reaches the downloader unchanged (and so fails the download).
    provider->reader = reader;
    const SkinMuseum::MuseumError indexError = MuseumError::graphQL(QStringLiteral("stand-in for an index error"));
    // The MuseumError thrown by skinWithHash must reach the downloader with the same type and
    // value. Its description becomes the skin's failure text.
    reader->fail(IndexRequirement::skinWithHash, std::make_exception_ptr(indexError));
    model->primaryAction(museumSkin(12));
    TestSupport::runPending();
    ASSERT_EQ(downloader->existingOutcomes().size(), 4);
    ASSERT_TRUE(downloader->existingOutcomes().at(3).error);
    try {
        std::rethrow_exception(downloader->existingOutcomes().at(3).error);
    } catch (const MuseumError& error) {
        EXPECT_EQ(error, indexError);
    } catch (...) {
        ADD_FAILURE() << "the index error changed on its way";
    }
    EXPECT_EQ(model->downloads().value(museumMD5(12)), MuseumDownloadState::failed(indexError.description()));
}

TEST_F(MuseumBrowserDownloadsTest, ADownloadOutlivingTheModelFinishesAndTouchesNothing)
{
    showLoaded();
    downloader->gate.close();
    model->primaryAction(museumSkin(6));
    TestSupport::runPending();
    ASSERT_EQ(downloader->running(), 1);

    // The model is dropped and deferred deletions run while the download is held. When the
    // download finishes, the downloader's running count returns to zero, and neither indexAdded
    // nor apply runs.
    model.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    downloader->gate.open();
    TestSupport::runPending();
    EXPECT_EQ(downloader->running(), 0);
    EXPECT_TRUE(recorder->indexAdded().isEmpty());
    EXPECT_TRUE(recorder->applied().isEmpty());
}

// Notifications and screenshots ------------------------------------------------------------------

TEST_F(MuseumBrowserDownloadsTest, EverySetOrRemovalOfAnEntryNotifiesEvenWithoutAChange)
{
    reader->setRecords({libraryRecord(0, QStringLiteral("a.wsz"))});
    paging->setPage(browse(), museumPage(museumSkins({0, 1}), false));
    showLoaded();
    QSignalSpy downloaded(model.get(), &MuseumBrowserModel::downloadedChanged);
    QSignalSpy entries(model.get(), &MuseumBrowserModel::downloadedEntryChanged);

    model->indexDidChange(); // 0 set to the path it holds, 1 removed while absent
    TestSupport::runPending();
    // downloadedChanged fires once per entry, twice here, even though entry 0 keeps the same
    // value.
    EXPECT_EQ(downloaded.count(), 2);
    QStringList changed;
    for (const QList<QVariant>& entry : entries)
        changed.append(entry.at(0).toString());
    changed.sort();
    EXPECT_EQ(changed, (QStringList{museumMD5(0), museumMD5(1)}));

    QSignalSpy downloads(model.get(), &MuseumBrowserModel::downloadsChanged);
    QSignalSpy downloadEntries(model.get(), &MuseumBrowserModel::downloadEntryChanged);
    model->primaryAction(museumSkin(1));
    TestSupport::runPending();
    EXPECT_EQ(downloads.count(), 2); // running, then removed
    ASSERT_EQ(downloadEntries.count(), 2);
    // The second entry signal names skin 1 and comes from the removal of its running state.
    EXPECT_EQ(downloadEntries.at(1).at(0).toString(), museumMD5(1));
}

TEST_F(MuseumBrowserDownloadsTest, AScreenshotIsTheProvidersBytesOrNothing)
{
    makeModel();
    // The provider's bytes must come back exactly as given, compared byte for byte.
    screenshots->bytes = QByteArray("\x89PNG not decoded here", 21);
    Support::CancellationSource source;
    EXPECT_EQ(TestSupport::runTask(model->screenshot(museumSkin(2), source.token())), screenshots->bytes);
    ASSERT_EQ(screenshots->requests().size(), 1);
    EXPECT_EQ(screenshots->requests().at(0).skin, museumSkin(2));
    // Cancelling the source after the call shows in the recorded token, so the model passed on the
    // caller's token rather than a fresh one.
    source.cancel();
    EXPECT_TRUE(screenshots->requests().at(0).token.isCancelled());

    // An HTTP error and a cancellation both come back as no screenshot rather than as an
    // exception.
    screenshots->error = std::make_exception_ptr(MuseumError::http(404));
    EXPECT_EQ(TestSupport::runTask(model->screenshot(museumSkin(2))), std::nullopt);
    screenshots->error = std::make_exception_ptr(Support::CancelledError());
    EXPECT_EQ(TestSupport::runTask(model->screenshot(museumSkin(2))), std::nullopt);
}
