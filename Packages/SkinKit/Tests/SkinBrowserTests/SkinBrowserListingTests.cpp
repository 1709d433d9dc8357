// The library grid's listing: start, folder and provider outcomes, index changes, the first
// page, further pages and the rules that drop stale results.
#include "SkinBrowserModelFixture.h"

#include "Support/UserFacingError.h"

#include "TestSupport/LogCapture.h"

#include <QSignalSpy>

using SkinBrowser::SkinBrowserPhase;
using SkinLibrary::SkinStatus;

namespace {

// Wraps text in a PlainError exception for the fakes to throw. failureMessage gives the text back,
// which is why phases read failed("boom").
std::exception_ptr listingError(const char* text)
{
    return std::make_exception_ptr(Support::PlainError(QString::fromUtf8(text)));
}

} // namespace

// Start and folder ---------------------------------------------------------------------------------

TEST_F(SkinBrowserModelFixture, NewModelIsIdleAndHasCalledNothing)
{
    // Records are available, yet construction alone must not touch them.
    reader->setRecords(numberedRecords(4));
    makeModel();
    EXPECT_EQ(model->phase(), SkinBrowserPhase::idle());
    EXPECT_TRUE(model->items().isEmpty());
    EXPECT_EQ(model->counts(), std::nullopt);
    EXPECT_EQ(model->matchCount(), std::nullopt);
    EXPECT_FALSE(model->canNavigate());
    EXPECT_FALSE(model->isFiltered());
    EXPECT_FALSE(model->hasMore());
    EXPECT_EQ(model->currentSkinID(), std::nullopt);
    // Draining queued work proves that construction scheduled nothing either.
    TestSupport::runPending();
    EXPECT_EQ(provider->calls(), 0);
    EXPECT_TRUE(reader->calls().isEmpty());
    EXPECT_TRUE(recorder->applied().isEmpty());
    EXPECT_TRUE(recorder->removed().isEmpty());
    EXPECT_TRUE(thumbnails->requests().isEmpty());
}

TEST_F(SkinBrowserModelFixture, AppearedWithoutAFolderNeedsOne)
{
    // A provider without a reader is how the fake stands for no chosen folder.
    provider->reader = nullptr;
    makeModel();
    model->appeared();
    TestSupport::runPending();
    EXPECT_EQ(model->phase(), SkinBrowserPhase::needsFolder());
    EXPECT_TRUE(model->items().isEmpty());
    EXPECT_EQ(model->counts(), std::nullopt);
    // Nothing is cached: the next need asks the provider again.
    model->appeared();
    TestSupport::runPending();
    // Both appearances asked the provider, one call each.
    EXPECT_EQ(provider->calls(), 2);
}

TEST_F(SkinBrowserModelFixture, AppearedWithAFailingProviderShowsItsDescription)
{
    provider->error = listingError("boom");
    makeModel();
    model->appeared();
    TestSupport::runPending();
    EXPECT_EQ(model->phase(), SkinBrowserPhase::failed(QStringLiteral("boom")));
    // A provider failure stays visible on the next appearance.
    model->appeared();
    TestSupport::runPending();
    // The same failure phase stays after the second appearance.
    EXPECT_EQ(model->phase(), SkinBrowserPhase::failed(QStringLiteral("boom")));
}

TEST_F(SkinBrowserModelFixture, TwoAppearancesInARowShowOneReloadsRows)
{
    reader->setRecords(numberedRecords(5));
    makeModel();
    // Holding the provider's answer makes the two appearances overlap. Once it opens, a single
    // load shows page one (ids 1–3 at page size 3), and countMatching gives 5.
    provider->gate.close();
    model->appeared();
    model->appeared();
    provider->gate.open();
    TestSupport::runPending();
    EXPECT_EQ(model->phase(), SkinBrowserPhase::loaded());
    EXPECT_EQ(ids(model->items()), (QList<qint64>{1, 2, 3}));
    EXPECT_EQ(model->matchCount(), 5);
}

TEST_F(SkinBrowserModelFixture, AppearedOnALoadedGridRefreshesCountsWithoutReloading)
{
    showLoaded(5);
    ASSERT_EQ(model->phase(), SkinBrowserPhase::loaded());
    reader->setRecords(numberedRecords(6));
    reader->clearCalls();
    model->appeared();
    TestSupport::runPending();
    // On an already loaded grid, appearing re-asks only counts. The rows stay 1–3 even though the
    // reader now has 6 records.
    EXPECT_EQ(reader->callCount(Requirement::counts), 1);
    EXPECT_EQ(reader->callCount(Requirement::skinsMatching), 0);
    EXPECT_EQ(model->counts()->skins, 6);
    EXPECT_EQ(ids(model->items()), (QList<qint64>{1, 2, 3}));
}

// Index changes -----------------------------------------------------------------------------------

TEST_F(SkinBrowserModelFixture, IndexChangeOnANeverShownGridRefreshesCountsOnly)
{
    // The grid is never shown, so an index change fetches counts (4) but stays idle and asks for
    // no rows.
    reader->setRecords(numberedRecords(4));
    makeModel();
    model->indexDidChange();
    TestSupport::runPending();
    EXPECT_EQ(model->counts()->skins, 4);
    EXPECT_EQ(model->phase(), SkinBrowserPhase::idle());
    EXPECT_EQ(reader->callCount(Requirement::skinsMatching), 0);
}

TEST_F(SkinBrowserModelFixture, IndexChangeAfterAFolderWasChosenGoesIdleWithoutLoading)
{
    provider->reader = nullptr;
    makeModel();
    model->appeared();
    TestSupport::runPending();
    ASSERT_EQ(model->phase(), SkinBrowserPhase::needsFolder());
    // A reader now exists, but an index change alone does not load. The phase moves from
    // needsFolder to idle, leaving loading to the next appearance.
    provider->reader = reader;
    model->indexDidChange();
    TestSupport::runPending();
    EXPECT_EQ(model->phase(), SkinBrowserPhase::idle());
    EXPECT_EQ(reader->callCount(Requirement::skinsMatching), 0);
}

TEST_F(SkinBrowserModelFixture, IndexChangeWithoutAReaderReplacesAFailure)
{
    provider->error = listingError("boom");
    makeModel();
    model->appeared();
    TestSupport::runPending();
    ASSERT_EQ(model->phase(), SkinBrowserPhase::failed(QStringLiteral("boom")));
    // With the error cleared and no reader, an index change replaces the shown failure with
    // needsFolder.
    provider->error = nullptr;
    provider->reader = nullptr;
    model->indexDidChange();
    TestSupport::runPending();
    EXPECT_EQ(model->phase(), SkinBrowserPhase::needsFolder());
}

TEST_F(SkinBrowserModelFixture, IndexChangeOnALoadedGridRefreshesCountsAndReloads)
{
    showLoaded(4);
    // Shrinking the records to 2 shows that an index change on a loaded grid both refreshes counts
    // and reloads rows.
    reader->setRecords(numberedRecords(2));
    reader->clearCalls();
    model->indexDidChange();
    TestSupport::runPending();
    EXPECT_EQ(reader->callCount(Requirement::counts), 1);
    EXPECT_EQ(reader->callCount(Requirement::skinsMatching), 1);
    EXPECT_EQ(ids(model->items()), (QList<qint64>{1, 2}));
    EXPECT_EQ(model->counts()->skins, 2);
}

TEST_F(SkinBrowserModelFixture, FailingCountsFailThePhaseUntilTheReloadDecides)
{
    showLoaded(4);
    reader->fail(Requirement::counts, listingError("counts broke"));
    QList<SkinBrowserPhase> phases;
    // Records every phase change in order, so transient phases are visible too.
    QObject::connect(model.get(), &SkinBrowser::SkinBrowserModel::phaseChanged, [&] { phases.append(model->phase()); });
    model->indexDidChange();
    TestSupport::runPending();
    // The counts failure appears first, then the reload's loading and loaded follow. The reload's
    // outcome is the phase left showing.
    EXPECT_EQ(phases, (QList<SkinBrowserPhase>{SkinBrowserPhase::failed(QStringLiteral("counts broke")),
                                               SkinBrowserPhase::loading(), SkinBrowserPhase::loaded()}));
    EXPECT_EQ(model->counts()->skins, 4); // the old counts stay
}

// First page ---------------------------------------------------------------------------------------

TEST_F(SkinBrowserModelFixture, AFullFirstPageMayHaveMore)
{
    // Exactly 3 records fill the page size of 3, so the model cannot tell whether more exist and
    // keeps hasMore true. The first query asks limit 3 at offset 0.
    showLoaded(3);
    EXPECT_TRUE(model->hasMore());
    EXPECT_EQ(reader->calls(Requirement::skinsMatching).at(0).query.limit, 3);
    EXPECT_EQ(reader->calls(Requirement::skinsMatching).at(0).query.offset, 0);
}

TEST_F(SkinBrowserModelFixture, AShortFirstPageHasNoMore)
{
    // Two rows, fewer than the three asked, end the list at once.
    showLoaded(2);
    EXPECT_FALSE(model->hasMore());
    EXPECT_EQ(model->phase(), SkinBrowserPhase::loaded());
    EXPECT_EQ(model->matchCount(), 2);
}

TEST_F(SkinBrowserModelFixture, QueryDurationIsTheTimeTheIndexHeldTheAnswer)
{
    reader->setRecords(numberedRecords(3));
    makeModel();
    // The rows are held while the manual clock moves 2500 µs. The measured duration equals that
    // advance exactly, so the model times from asking to answering on the injected clock.
    reader->gate(Requirement::skinsMatching).close();
    model->appeared();
    TestSupport::runPending();
    EXPECT_EQ(model->phase(), SkinBrowserPhase::loading());
    clock.advance(std::chrono::microseconds(2500));
    reader->gate(Requirement::skinsMatching).open();
    TestSupport::runPending();
    EXPECT_EQ(model->lastQueryDuration(), std::chrono::microseconds(2500));
}

TEST_F(SkinBrowserModelFixture, TheCountArrivesAfterTheRows)
{
    // Holding countMatching shows that rows and the loaded phase do not wait for the count. The
    // page is logged as "page 1: 3 rows", and matchCount fills in with 5 once the gate opens.
    reader->gate(Requirement::countMatching).close();
    TestSupport::LogCapture log;
    showLoaded(5);
    EXPECT_EQ(model->phase(), SkinBrowserPhase::loaded());
    EXPECT_EQ(model->items().size(), 3);
    EXPECT_EQ(model->matchCount(), std::nullopt);
    EXPECT_TRUE(log.contains(QStringLiteral("page 1: 3 rows")));
    reader->gate(Requirement::countMatching).open();
    TestSupport::runPending();
    EXPECT_EQ(model->matchCount(), 5);
}

TEST_F(SkinBrowserModelFixture, AFailingCountOnlyLogs)
{
    // A failed count leaves the phase loaded and matchCount unknown, and only writes the message
    // to the log.
    reader->fail(Requirement::countMatching, listingError("no count"));
    TestSupport::LogCapture log;
    showLoaded(5);
    EXPECT_EQ(model->phase(), SkinBrowserPhase::loaded());
    EXPECT_EQ(model->matchCount(), std::nullopt);
    EXPECT_TRUE(log.contains(QStringLiteral("count failed: no count")));
}

TEST_F(SkinBrowserModelFixture, AFailingFirstPageFailsThePhase)
{
    reader->fail(Requirement::skinsMatching, listingError("no rows"));
    showLoaded(5);
    // A failed first page shows the failure with no rows and no match count.
    EXPECT_EQ(model->phase(), SkinBrowserPhase::failed(QStringLiteral("no rows")));
    EXPECT_TRUE(model->items().isEmpty());
    EXPECT_EQ(model->matchCount(), std::nullopt);
    // reload() is the retry.
    reader->fail(Requirement::skinsMatching, nullptr);
    model->reload();
    TestSupport::runPending();
    EXPECT_EQ(model->phase(), SkinBrowserPhase::loaded());
}

TEST_F(SkinBrowserModelFixture, ACancelledFirstPageShowsNothing)
{
    // A cancelled first page sets no failure message (failureMessage gives none for
    // CancelledError). The phase is left at loading with no rows.
    reader->fail(Requirement::skinsMatching, std::make_exception_ptr(Support::CancelledError()));
    showLoaded(5);
    EXPECT_EQ(model->phase(), SkinBrowserPhase::loading());
    EXPECT_TRUE(model->items().isEmpty());
}

TEST_F(SkinBrowserModelFixture, RowsArrivingAfterDisappearingAreDropped)
{
    reader->setRecords(numberedRecords(5));
    makeModel();
    reader->gate(Requirement::skinsMatching).close();
    model->appeared();
    TestSupport::runPending();
    ASSERT_EQ(model->phase(), SkinBrowserPhase::loading());
    // Disappearing switches to idle at once, while the rows are still held.
    model->disappeared();
    EXPECT_EQ(model->phase(), SkinBrowserPhase::idle());
    reader->gate(Requirement::skinsMatching).open();
    // The held rows arrive but are discarded, and countMatching is never asked, since it follows
    // only rows that are kept.
    TestSupport::runPending();
    EXPECT_EQ(model->phase(), SkinBrowserPhase::idle());
    EXPECT_TRUE(model->items().isEmpty());
    EXPECT_EQ(reader->callCount(Requirement::countMatching), 0);
    // Shown again, it loads afresh.
    model->appeared();
    // The next appearance starts a whole new load.
    TestSupport::runPending();
    EXPECT_EQ(model->phase(), SkinBrowserPhase::loaded());
}

// Further pages ------------------------------------------------------------------------------------

class SkinBrowserPagingFixture : public SkinBrowserModelFixture {
protected:
    // Set before makeModel(), which showLoaded() calls, so the model is built with a prefetch
    // distance of 2.
    SkinBrowserPagingFixture() { prefetchDistance = 2; }
};

TEST_F(SkinBrowserPagingFixture, OnlyTheLastRowsNearTheEndLoadMore)
{
    showLoaded(8);
    reader->clearCalls();
    // Row 0 is three rows from the end of the three shown. Only rows within the last two trigger a
    // page.
    model->loadMoreIfNeeded(model->items().at(0));
    EXPECT_EQ(reader->callCount(Requirement::skinsMatching), 0);

    QSignalSpy appended(model.get(), &SkinBrowser::SkinBrowserModel::itemsAppended);
    reader->gate(Requirement::skinsMatching).close();
    // Row 1 is within the last two, so a page starts and stays held by the closed gate.
    model->loadMoreIfNeeded(model->items().at(1));
    EXPECT_TRUE(model->isLoadingMore());
    // A second trigger while a page is loading asks nothing more, so the request count stays at
    // one.
    model->loadMoreIfNeeded(model->items().at(2));
    ASSERT_EQ(reader->callCount(Requirement::skinsMatching), 1);
    // The next page starts at offset 3, the number of rows already shown.
    EXPECT_EQ(reader->calls(Requirement::skinsMatching).at(0).query.offset, 3);
    reader->gate(Requirement::skinsMatching).open();
    TestSupport::runPending();
    EXPECT_FALSE(model->isLoadingMore());
    EXPECT_EQ(ids(model->items()), (QList<qint64>{1, 2, 3, 4, 5, 6}));
    ASSERT_EQ(appended.size(), 1);
    // The one itemsAppended signal carries 3 and 3: the page is appended after the three existing
    // rows and holds three rows.
    EXPECT_EQ(appended.at(0).at(0).value<qsizetype>(), 3);
    EXPECT_EQ(appended.at(0).at(1).value<qsizetype>(), 3);

    // The third page at offset 6 returns only 7 and 8, fewer than 3, so hasMore turns false and
    // further triggers ask nothing.
    model->loadMoreIfNeeded(model->items().last());
    TestSupport::runPending();
    EXPECT_EQ(ids(model->items()), (QList<qint64>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_FALSE(model->hasMore());
    reader->clearCalls();
    model->loadMoreIfNeeded(model->items().last());
    EXPECT_EQ(reader->callCount(Requirement::skinsMatching), 0);
}

TEST_F(SkinBrowserPagingFixture, APageRepeatingShownIdsAppendsOnlyNewOnes)
{
    showLoaded(8);
    const auto records = numberedRecords(8);
    // scriptedPage replaces the fake's answer. Of ids 2, 3 and 4, only 4 is new, so only it is
    // appended.
    reader->scriptedPage = QList<SkinLibrary::SkinRecord>{records.at(1), records.at(2), records.at(3)};
    model->loadMoreIfNeeded(model->items().last());
    TestSupport::runPending();
    EXPECT_EQ(ids(model->items()), (QList<qint64>{1, 2, 3, 4}));
    // hasMore is judged by rows received against rows asked, not by rows appended.
    EXPECT_TRUE(model->hasMore()); // three rows came, as many as asked

    // A page longer than asked is taken whole; one shorter ends the list.
    reader->scriptedPage = QList<SkinLibrary::SkinRecord>{records.at(4), records.at(5), records.at(6), records.at(7)};
    model->loadMoreIfNeeded(model->items().last());
    TestSupport::runPending();
    EXPECT_EQ(ids(model->items()), (QList<qint64>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_FALSE(model->hasMore());
}

TEST_F(SkinBrowserPagingFixture, AFailedPageCanBeRetriedAtTheSameOffset)
{
    showLoaded(8);
    reader->fail(Requirement::skinsMatching, listingError("page broke"));
    reader->clearCalls();
    // A failed further page is kept in loadMoreError and leaves the phase loaded and hasMore true.
    model->loadMoreIfNeeded(model->items().last());
    TestSupport::runPending();
    EXPECT_EQ(model->loadMoreError(), QStringLiteral("page broke"));
    EXPECT_FALSE(model->isLoadingMore());
    EXPECT_TRUE(model->hasMore());
    EXPECT_EQ(model->phase(), SkinBrowserPhase::loaded());

    reader->fail(Requirement::skinsMatching, nullptr);
    // The retry clears the error synchronously and asks the same offset 3 again. Once that page
    // arrives there are six rows.
    model->retryLoadMore();
    EXPECT_EQ(model->loadMoreError(), std::nullopt);
    TestSupport::runPending();
    ASSERT_EQ(reader->callCount(Requirement::skinsMatching), 2);
    EXPECT_EQ(reader->calls(Requirement::skinsMatching).at(1).query.offset, 3);
    EXPECT_EQ(model->items().size(), 6);
}

TEST_F(SkinBrowserPagingFixture, AReloadWhileAPageLoadsDropsThatPage)
{
    showLoaded(8);
    reader->gate(Requirement::skinsMatching).close();
    model->loadMoreIfNeeded(model->items().last());
    ASSERT_TRUE(model->isLoadingMore());
    // A reload drops the page in flight: the loading flag and the rows clear immediately.
    model->reload();
    EXPECT_FALSE(model->isLoadingMore());
    EXPECT_TRUE(model->items().isEmpty());
    reader->gate(Requirement::skinsMatching).open();
    TestSupport::runPending();
    // When the gate opens, only the reload's first page (ids 1–3) shows; the dropped page adds
    // nothing.
    EXPECT_EQ(ids(model->items()), (QList<qint64>{1, 2, 3}));
    EXPECT_FALSE(model->isLoadingMore());
}

TEST_F(SkinBrowserPagingFixture, FurtherPagesContinueTheLoadedQueryNotTheTypedOne)
{
    showLoaded(8);
    // The typed text only schedules a search behind the delay, so the loaded query still has empty
    // text.
    model->setSearchText(QStringLiteral("Skin 0")); // typed, not run yet
    model->loadMoreIfNeeded(model->items().last());
    TestSupport::runPending();
    const auto asked = reader->calls(Requirement::skinsMatching);
    // The next page keeps the loaded query's empty text and continues at offset 3.
    EXPECT_EQ(asked.last().query.text, QString());
    EXPECT_EQ(asked.last().query.offset, 3);
}
