// The museum grid's first page (result cache, then the service; offline and failed), its next
// pages with prefetch and de-duplication, and what appeared()/disappeared() start and stop.
#include "MuseumBrowserModelFixture.h"

#include "SkinMuseum/MuseumError.h"

#include "Support/UserFacingError.h"

#include "TestSupport/LogCapture.h"

#include <QSignalSpy>

using SkinBrowser::MuseumBrowserModel;
using SkinBrowser::MuseumBrowserPhase;
using SkinBrowserTestSupport::museumMD5;
using SkinBrowserTestSupport::museumPage;
using SkinBrowserTestSupport::museumSkin;
using SkinBrowserTestSupport::museumSkinRange;
using SkinBrowserTestSupport::museumSkins;
using SkinMuseum::MuseumError;
using SkinMuseum::MuseumQuery;

namespace {

// Tests compare both the offline phase message and the logged line against this exact text, so the
// model's wording for MuseumError::offline() must match it character for character.
const QString museumPagesOfflineSentence =
    QStringLiteral("The Winamp Skin Museum can't be reached. Check your internet connection.");
// The text expected for MuseumError::http(503), whether it ends up as the failed phase, the
// footer's loadMoreError or a log line.
const QString museumPagesHTTPSentence = QStringLiteral("The Winamp Skin Museum returned an error (HTTP 503).");

} // namespace

// An empty subclass, so the TEST_F cases below share one suite name and the fixture's fakes.
class MuseumBrowserPagesTest : public MuseumBrowserModelFixture {};

TEST_F(MuseumBrowserPagesTest, ANewModelIsIdleReadsTheSwitchOnceAndCallsNothingElse)
{
    // Set before makeModel(), so the model's initial showsNSFW() can only come from the recorder's
    // stored value. The single showsNSFWCalls count below shows that value is read once at
    // creation, not on each access.
    recorder->storedNSFW = true;
    makeModel();
    // Draining pending tasks here means the empty call lists below show that nothing was even
    // queued, not merely that nothing has run yet.
    TestSupport::runPending();

    EXPECT_EQ(model->phase(), MuseumBrowserPhase::idle());
    EXPECT_TRUE(model->items().isEmpty());
    EXPECT_EQ(model->total(), std::nullopt);
    EXPECT_FALSE(model->hasMore());
    EXPECT_FALSE(model->isLoadingMore());
    EXPECT_EQ(model->loadMoreError(), std::nullopt);
    EXPECT_FALSE(model->usingCachedResults());
    EXPECT_TRUE(model->downloaded().isEmpty());
    EXPECT_TRUE(model->downloads().isEmpty());
    EXPECT_TRUE(model->searchText().isEmpty());
    EXPECT_TRUE(model->showsNSFW());

    EXPECT_EQ(recorder->showsNSFWCalls(), 1);
    EXPECT_EQ(recorder->folderCalls(), 0);
    // The recorder's log is empty, so none of the apply, indexAdded or setShowsNSFW closures were
    // called.
    EXPECT_TRUE(recorder->log().isEmpty()); // no apply, indexAdded or setShowsNSFW
    EXPECT_TRUE(paging->calls().isEmpty());
    EXPECT_TRUE(downloader->calls().isEmpty());
    EXPECT_TRUE(screenshots->requests().isEmpty());
    EXPECT_EQ(provider->calls(), 0);
}

// While idle, typing and the switch only change state; the first appeared() turns that state into
// one query.
TEST_F(MuseumBrowserPagesTest, BeforeAppearedTypingAndTheSwitchRequestNothingThenAppearedLoadsThem)
{
    makeModel();
    model->setSearchText(QStringLiteral("ab"));
    model->setShowsNSFW(true);
    // Moving the clock a full second, past the 0.4 s search delay, means a debounced search would
    // already have fired if an idle model searched.
    clock.advance(std::chrono::seconds(1));
    TestSupport::runPending();

    EXPECT_TRUE(paging->calls().isEmpty());
    // The switch is still stored through the recorder's closure even though no page is requested.
    EXPECT_EQ(recorder->setShowsNSFWCalls(), QList<bool>{true});
    EXPECT_EQ(model->phase(), MuseumBrowserPhase::idle());

    model->appeared();
    TestSupport::runPending();
    // The one query uses the latest text and switch together: search("ab", offset 0, page size 60,
    // nsfw true).
    EXPECT_EQ(paging->pageQueries(), QList<MuseumQuery>{MuseumQuery::search(QStringLiteral("ab"), 0, 60, true)});
    EXPECT_EQ(model->phase(), MuseumBrowserPhase::loaded());
}

TEST_F(MuseumBrowserPagesTest, AppearedTwiceLoadsOnceAndAfterAnInterruptedLoadLoadsAgain)
{
    // With the page gate closed, the service request is held, so the model stays in the loading
    // phase.
    paging->gate(PagingRequirement::page).close();
    makeModel();
    model->appeared();
    // A second appeared() while a load is already running must not start another request;
    // pageCount stays 1.
    model->appeared();
    TestSupport::runPending();
    ASSERT_EQ(paging->pageCount(), 1);
    // The first load also asks the result cache once before the service.
    EXPECT_EQ(paging->calls(PagingRequirement::cachedPage).size(), 1);
    EXPECT_EQ(model->phase(), MuseumBrowserPhase::loading());

    // disappeared() returns the phase to idle at once and cancels the running request's token.
    model->disappeared();
    EXPECT_EQ(model->phase(), MuseumBrowserPhase::idle());
    EXPECT_TRUE(paging->calls(PagingRequirement::page).at(0).token.isCancelled());
    // releaseAll lets the held answer through despite the cancellation, and the model has to
    // ignore it.
    paging->gate(PagingRequirement::page).releaseAll();
    TestSupport::runPending();
    EXPECT_EQ(model->phase(), MuseumBrowserPhase::idle()); // the late page is dropped
    EXPECT_TRUE(model->items().isEmpty());

    paging->gate(PagingRequirement::page).open();
    model->appeared();
    TestSupport::runPending();
    // A fresh request with a token that is not cancelled, so a cancelled token is never reused
    // across loads.
    ASSERT_EQ(paging->pageCount(), 2);
    EXPECT_FALSE(paging->calls(PagingRequirement::page).at(1).token.isCancelled());
    EXPECT_EQ(model->phase(), MuseumBrowserPhase::loaded());
    // The fake's default page fills the page size of 60.
    EXPECT_EQ(model->items().size(), 60);

    // Once the grid is loaded, appeared() does not reload it.
    model->appeared();
    TestSupport::runPending();
    EXPECT_EQ(paging->pageCount(), 2);
}

TEST_F(MuseumBrowserPagesTest, AServicePageIsShownWithItsTotalAndHasMore)
{
    // Page arguments are the skins, then hasMore, then the total; false and 3 show up as hasMore()
    // and total() below.
    paging->setPage(browse(), museumPage(museumSkins({5, 6, 7}), false, 3));
    showLoaded();

    EXPECT_EQ(model->phase(), MuseumBrowserPhase::loaded());
    EXPECT_EQ(md5s(model->items()), (QStringList{museumMD5(5), museumMD5(6), museumMD5(7)}));
    EXPECT_EQ(model->total(), 3);
    EXPECT_FALSE(model->hasMore());
    EXPECT_FALSE(model->usingCachedResults());
    EXPECT_EQ(paging->pageQueries(), QList<MuseumQuery>{browse()});
}

// A cached page, then what the service does: the page on screen, the cache flag, the log.
struct MuseumCachedPageCase {
    // Used as the instantiated test's name suffix by the lambda in INSTANTIATE_TEST_SUITE_P.
    const char* id;
    // A fresh cached page spares the service request entirely; a stale one is shown and also
    // refreshed.
    bool stale;
    enum class Service { none, page, offline, http503 } service;
    // The skin numbers expected on screen after the service has answered.
    QList<qint64> shown;
    // Only the offline case leaves the model flagged as showing cached results; an HTTP error
    // keeps the cached skins but not the flag.
    bool usingCachedResults;
    // Whether a "museum page failed" line is expected in the captured log.
    bool logged;
};

class MuseumBrowserCachedPageTest : public MuseumBrowserModelFixture,
                                    public ::testing::WithParamInterface<MuseumCachedPageCase> {};

TEST_P(MuseumBrowserCachedPageTest, TheCachedPageShowsFirstAndTheServiceDecidesWhatStays)
{
    const MuseumCachedPageCase& c = GetParam();
    // The cached page has skins 1 and 2, hasMore true and total 500.
    paging->setCached(browse(), museumPage(museumSkins({1, 2}), true, 500), c.stale);
    switch (c.service) {
    case MuseumCachedPageCase::Service::none:
        break;
    case MuseumCachedPageCase::Service::page:
        paging->setPage(browse(), museumPage(museumSkins({7, 8, 9}), true, 600));
        break;
    case MuseumCachedPageCase::Service::offline:
        paging->setError(browse(), std::make_exception_ptr(MuseumError::offline()));
        break;
    case MuseumCachedPageCase::Service::http503:
        paging->setError(browse(), std::make_exception_ptr(MuseumError::http(503)));
        break;
    }
    // Holding the service request makes the cached page observable before the service answers.
    paging->gate(PagingRequirement::page).close();
    TestSupport::LogCapture log;
    makeModel();
    model->appeared();
    TestSupport::runPending();

    // The cached page is on screen before the service answers.
    EXPECT_EQ(model->phase(), MuseumBrowserPhase::loaded());
    EXPECT_EQ(md5s(model->items()), (QStringList{museumMD5(1), museumMD5(2)}));
    // A fresh cache makes no page request (0); a stale one leaves exactly one request held at the
    // gate.
    EXPECT_EQ(paging->pageCount(), c.stale ? 1 : 0);

    paging->gate(PagingRequirement::page).open();
    TestSupport::runPending();
    QStringList shown;
    for (qint64 number : c.shown)
        shown.append(museumMD5(number));
    EXPECT_EQ(md5s(model->items()), shown);
    EXPECT_EQ(model->phase(), MuseumBrowserPhase::loaded());
    EXPECT_EQ(model->usingCachedResults(), c.usingCachedResults);
    const QString offlineLine = QStringLiteral("museum page failed: ") + museumPagesOfflineSentence;
    const QString httpLine = QStringLiteral("museum page failed: ") + museumPagesHTTPSentence;
    EXPECT_EQ(log.contains(QStringLiteral("museum page failed")), c.logged) << log.lines().join('\n').toStdString();
    if (c.service == MuseumCachedPageCase::Service::offline) {
        // The offline line must carry the log category prefix as well; the HTTP check below only
        // needs the line itself.
        EXPECT_TRUE(log.contains(QStringLiteral("co.quorbel.tavlen.SkinMuseum: ") + offlineLine));
    }
    if (c.service == MuseumCachedPageCase::Service::http503) {
        EXPECT_TRUE(log.contains(httpLine));
    }
}

// Four cases: fresh (no request at all), stale then a replacing page, stale then offline (cache
// kept and flagged), stale then 503 (cache kept, unflagged, logged).
INSTANTIATE_TEST_SUITE_P(
    MuseumBrowserCachedPages, MuseumBrowserCachedPageTest,
    ::testing::Values(
        MuseumCachedPageCase{"freshSparesTheRequest", false, MuseumCachedPageCase::Service::none, {1, 2}, false, false},
        MuseumCachedPageCase{"staleThenPage", true, MuseumCachedPageCase::Service::page, {7, 8, 9}, false, false},
        MuseumCachedPageCase{"staleThenOffline", true, MuseumCachedPageCase::Service::offline, {1, 2}, true, true},
        MuseumCachedPageCase{"staleThenHTTP503", true, MuseumCachedPageCase::Service::http503, {1, 2}, false, true}),
    [](const ::testing::TestParamInfo<MuseumCachedPageCase>& info) { return std::string(info.param.id); });

TEST_F(MuseumBrowserPagesTest, WithoutACachedPageAFailureBecomesThePhase)
{
    // No cached page is scripted, so the failure has nothing to fall back on and becomes the
    // phase.
    paging->setError(browse(), std::make_exception_ptr(MuseumError::offline()));
    TestSupport::LogCapture log;
    showLoaded();
    EXPECT_EQ(model->phase(), MuseumBrowserPhase::offline(museumPagesOfflineSentence));
    EXPECT_TRUE(log.contains(QStringLiteral("museum page failed: ") + museumPagesOfflineSentence));

    paging->setError(browse(), std::make_exception_ptr(MuseumError::http(503)));
    // retry() runs the load again and picks up the newly scripted 503.
    model->retry();
    TestSupport::runPending();
    EXPECT_EQ(model->phase(), MuseumBrowserPhase::failed(museumPagesHTTPSentence));

    paging->setError(browse(), std::make_exception_ptr(Support::PlainError(QStringLiteral("Something broke."))));
    // Unlike a loaded phase, an error phase makes appeared() load again; the PlainError message
    // passes through unchanged as the failed text.
    model->appeared(); // an error phase loads again
    TestSupport::runPending();
    EXPECT_EQ(model->phase(), MuseumBrowserPhase::failed(QStringLiteral("Something broke.")));
    // Three service requests: showLoaded, retry and appeared.
    EXPECT_EQ(paging->pageCount(), 3);
    EXPECT_FALSE(model->usingCachedResults());
}

TEST_F(MuseumBrowserPagesTest, ACancelledFirstPageIsNeitherShownNorLogged)
{
    // A CancelledError counts as no answer at all: the phase stays loading and nothing is logged.
    paging->setError(browse(), std::make_exception_ptr(Support::CancelledError()));
    TestSupport::LogCapture log;
    showLoaded();
    EXPECT_EQ(model->phase(), MuseumBrowserPhase::loading());
    EXPECT_FALSE(log.contains(QStringLiteral("museum page failed")));
}

TEST_F(MuseumBrowserPagesTest, AFirstPageOrFailureArrivingAfterAnotherReloadIsDropped)
{
    paging->gate(PagingRequirement::page).close();
    TestSupport::LogCapture log;
    makeModel();
    model->appeared();
    // reload() while the first request is held starts a second request, so two requests wait at
    // the gate.
    model->reload();
    TestSupport::runPending();
    ASSERT_EQ(paging->pageCount(), 2);

    // The first load's page comes: dropped.
    ASSERT_TRUE(paging->gate(PagingRequirement::page).releaseOne());
    TestSupport::runPending();
    EXPECT_EQ(model->phase(), MuseumBrowserPhase::loading());
    EXPECT_TRUE(model->items().isEmpty());

    // A third load; the second one's failure comes: dropped and not logged.
    model->reload();
    TestSupport::runPending();
    // The error is scripted before the second request is released, so that request's answer is the
    // failure.
    paging->setError(browse(), std::make_exception_ptr(MuseumError::http(503)));
    ASSERT_TRUE(paging->gate(PagingRequirement::page).releaseOne());
    TestSupport::runPending();
    EXPECT_EQ(model->phase(), MuseumBrowserPhase::loading());
    EXPECT_FALSE(log.contains(QStringLiteral("museum page failed")));

    // clearPage restores the default 60-skin page before the gate opens, so only the third load,
    // the current one, can fill the grid.
    paging->clearPage(browse());
    paging->gate(PagingRequirement::page).open();
    TestSupport::runPending();
    EXPECT_EQ(model->phase(), MuseumBrowserPhase::loaded());
    EXPECT_EQ(model->items().size(), 60);
}

TEST_F(MuseumBrowserPagesTest, ReloadEmptiesTheGridAndAnEqualPhaseIsNotSignalled)
{
    showLoaded();
    // Spies created after showLoaded count only what the reloads signal.
    QSignalSpy phases(model.get(), &MuseumBrowserModel::phaseChanged);
    QSignalSpy resets(model.get(), &MuseumBrowserModel::itemsReset);
    QSignalSpy items(model.get(), &MuseumBrowserModel::itemsChanged);
    paging->gate(PagingRequirement::page).close();

    model->reload();
    // reload() empties the items and the total synchronously, before any page arrives.
    EXPECT_TRUE(model->items().isEmpty());
    EXPECT_EQ(model->total(), std::nullopt);
    EXPECT_EQ(model->phase(), MuseumBrowserPhase::loading());
    // A second reload leaves the phase at loading and the grid empty, so it signals no second
    // phase change, reset or item change.
    model->reload();
    TestSupport::runPending();
    EXPECT_EQ(phases.count(), 1);
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(items.count(), 1);
}

// Next pages -------------------------------------------------------------------------------------

TEST_F(MuseumBrowserPagesTest, OnlyASkinAmongTheLastPrefetchDistanceLoadsTheNextPage)
{
    showLoaded();
    ASSERT_EQ(model->items().size(), 60);

    // With 60 items and a prefetch distance of 12, the last twelve are indices 48 to 59, so index
    // 47 is just outside them.
    model->loadMoreIfNeeded(model->items().at(47)); // the 13th from the end
    TestSupport::runPending();
    EXPECT_EQ(paging->pageCount(), 1);

    // Index 48 is the twelfth from the end and requests the page at offset 60.
    model->loadMoreIfNeeded(model->items().at(48));
    TestSupport::runPending();
    EXPECT_EQ(paging->pageQueries(), (QList<MuseumQuery>{browse(0), browse(60)}));
    EXPECT_EQ(model->items().size(), 120);
    // The total stays 10000, the fake default page's value.
    EXPECT_EQ(model->total(), 10000);
}

TEST_F(MuseumBrowserPagesTest, NoNextPageWithoutMoreOrWithoutAPrefetchDistance)
{
    // With hasMore false, neither a skin at the end nor retryLoadMore() (which has no footer error
    // to retry) asks for a page.
    paging->setPage(browse(), museumPage(museumSkinRange(0, 60), false, 60));
    showLoaded();
    model->loadMoreIfNeeded(model->items().last());
    model->retryLoadMore();
    TestSupport::runPending();
    EXPECT_EQ(paging->pageCount(), 1);

    // Changed before the second showLoaded, whose makeModel() replaces the model; with a distance
    // of 0 no skin counts as near the end.
    prefetchDistance = 0;
    paging->clearPage(browse());
    showLoaded();
    ASSERT_TRUE(model->hasMore());
    model->loadMoreIfNeeded(model->items().last());
    TestSupport::runPending();
    EXPECT_EQ(paging->pageCount(), 2); // the second model's first page only
}

TEST_F(MuseumBrowserPagesTest, ANextPageDropsSkinsOnScreenButKeepsRepeatsWithinItself)
{
    showLoaded();
    QSignalSpy appended(model.get(), &MuseumBrowserModel::itemsAppended);
    QSignalSpy items(model.get(), &MuseumBrowserModel::itemsChanged);

    // All on screen: nothing appended, the offset still advances, hasMore follows the page.
    paging->setPage(browse(60), museumPage(museumSkins({3, 4, 5}), true, 1));
    model->loadMoreIfNeeded(model->items().last());
    TestSupport::runPending();
    EXPECT_EQ(model->items().size(), 60);
    EXPECT_EQ(appended.count(), 0);
    // itemsChanged fires even for an empty append, while itemsAppended does not.
    EXPECT_EQ(items.count(), 1); // an append always notifies
    EXPECT_FALSE(model->isLoadingMore());

    // Offset 120 shows the previous offset still advanced by the page size though nothing was
    // appended. Skin 0 is dropped as already on screen, while both 61s are kept.
    paging->setPage(browse(120), museumPage(museumSkins({60, 61, 61, 0, 62}), false, 1));
    model->loadMoreIfNeeded(model->items().last());
    TestSupport::runPending();
    EXPECT_EQ(paging->pageQueries(), (QList<MuseumQuery>{browse(0), browse(60), browse(120)}));
    EXPECT_EQ(md5s(model->items().mid(60)),
              (QStringList{museumMD5(60), museumMD5(61), museumMD5(61), museumMD5(62)}));
    ASSERT_EQ(appended.count(), 1);
    // itemsAppended carries the start index (60) and the count of appended skins (4).
    EXPECT_EQ(appended.at(0).at(0).value<qsizetype>(), 60);
    EXPECT_EQ(appended.at(0).at(1).value<qsizetype>(), 4);
    EXPECT_FALSE(model->hasMore());
    // A next page's total (1 here) does not replace the total from the first page.
    EXPECT_EQ(model->total(), 10000); // the first page's

    // Reload forgets the MD5s: the same skins show again.
    paging->clearPage(browse(60));
    model->reload();
    TestSupport::runPending();
    model->loadMoreIfNeeded(model->items().last());
    TestSupport::runPending();
    EXPECT_EQ(model->items().size(), 120);
}

TEST_F(MuseumBrowserPagesTest, AFailedNextPageShowsItsMessageInTheFooterAndRetriesTheSameOffset)
{
    showLoaded();
    // The 503 is scripted only for offset 60, so the first page is unaffected.
    paging->setError(browse(60), std::make_exception_ptr(MuseumError::http(503)));
    TestSupport::LogCapture log;
    paging->gate(PagingRequirement::page).close();
    model->loadMoreIfNeeded(model->items().last());
    // isLoadingMore turns true synchronously, while the request is still held.
    EXPECT_TRUE(model->isLoadingMore());
    paging->gate(PagingRequirement::page).open();
    TestSupport::runPending();

    EXPECT_EQ(model->loadMoreError(), museumPagesHTTPSentence);
    EXPECT_FALSE(model->isLoadingMore());
    EXPECT_EQ(model->phase(), MuseumBrowserPhase::loaded());
    // A next-page failure goes to the footer only; it neither changes the phase nor logs a line.
    EXPECT_FALSE(log.contains(QStringLiteral("museum page failed")));

    paging->clearPage(browse(60));
    model->retryLoadMore();
    // retryLoadMore() clears the footer error at once, before the new answer arrives.
    EXPECT_EQ(model->loadMoreError(), std::nullopt);
    TestSupport::runPending();
    // The retry asks for offset 60 again, not the offset after it.
    EXPECT_EQ(paging->pageQueries(), (QList<MuseumQuery>{browse(0), browse(60), browse(60)}));
    EXPECT_EQ(model->items().size(), 120);
}

TEST_F(MuseumBrowserPagesTest, ASearchPagesWithItsTextAndSwitch)
{
    // The stored switch is on, so both search queries carry nsfw true.
    recorder->storedNSFW = true;
    makeModel();
    // The spaces around the text are trimmed out of the query.
    model->setSearchText(QStringLiteral(" winamp "));
    model->appeared();
    TestSupport::runPending();
    model->loadMoreIfNeeded(model->items().last());
    TestSupport::runPending();
    EXPECT_EQ(paging->pageQueries(), (QList<MuseumQuery>{MuseumQuery::search(QStringLiteral("winamp"), 0, 60, true),
                                                         MuseumQuery::search(QStringLiteral("winamp"), 60, 60, true)}));
    EXPECT_EQ(model->total(), std::nullopt); // search pages have none
}

// The next page cut off by disappeared() ends as if it was never asked: no footer error, nothing
// appended, and the next trigger after appeared() asks the same offset again.
class MuseumBrowserCutNextPageTest : public MuseumBrowserModelFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(MuseumBrowserCutNextPageTest, ANextPageCutOffByDisappearedIsDropped)
{
    const bool answersOffline = GetParam();
    showLoaded();
    paging->gate(PagingRequirement::page).close();
    model->loadMoreIfNeeded(model->items().last());
    TestSupport::runPending();
    // The second request is the next page, held at the gate.
    ASSERT_EQ(paging->pageCount(), 2);

    model->disappeared();
    // disappeared() clears isLoadingMore and cancels the held request's token.
    EXPECT_FALSE(model->isLoadingMore());
    EXPECT_TRUE(paging->calls(PagingRequirement::page).at(1).token.isCancelled());
    // Whether the late answer is an offline error or the default page, it must be dropped without
    // effect.
    if (answersOffline)
        paging->setError(browse(60), std::make_exception_ptr(MuseumError::offline()));
    paging->gate(PagingRequirement::page).open();
    TestSupport::runPending();

    EXPECT_EQ(model->loadMoreError(), std::nullopt);
    EXPECT_EQ(model->items().size(), 60);
    EXPECT_FALSE(model->isLoadingMore());

    paging->clearPage(browse(60));
    model->appeared();
    // appeared() keeps the already loaded grid instead of reloading it.
    EXPECT_EQ(model->phase(), MuseumBrowserPhase::loaded());
    model->loadMoreIfNeeded(model->items().last());
    TestSupport::runPending();
    // The next trigger asks for offset 60 once more, as if the cut request had never been made.
    EXPECT_EQ(paging->pageQueries(), (QList<MuseumQuery>{browse(0), browse(60), browse(60)}));
    EXPECT_EQ(model->items().size(), 120);
}

INSTANTIATE_TEST_SUITE_P(MuseumBrowserCutNextPages, MuseumBrowserCutNextPageTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             // Case names for the two kinds of late answer.
                             return std::string(info.param ? "answeredOffline" : "answeredWithAPage");
                         });

TEST_F(MuseumBrowserPagesTest, AReloadDropsANextPageStillRunning)
{
    showLoaded();
    paging->gate(PagingRequirement::page).close();
    model->loadMoreIfNeeded(model->items().last());
    // reload() while a next page is still held; that page's answer, released next, must not
    // append.
    model->reload();
    paging->gate(PagingRequirement::page).open();
    TestSupport::runPending();
    // 60 items is the reload's first page alone, with no footer error or loading state left over
    // from the older request.
    EXPECT_EQ(model->items().size(), 60);
    EXPECT_EQ(model->loadMoreError(), std::nullopt);
    EXPECT_FALSE(model->isLoadingMore());
}
