// The paged list: first and next pages, the prefetch bound, de-duplication, stale and cancelled
// loads, failures, local edits and the range signals the views' adapters follow.
#include "LibraryBrowser/LibraryFormat.h"
#include "LibraryBrowser/PagedList.h"
#include "MusicBackendKit/LibraryArtist.h"
#include "MusicBackendKit/MusicBackendError.h"
#include "TestSupport/RunTask.h"
#include "Support/Completion.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace LibraryBrowser;
using MusicBackendKit::LibraryArtist;
using MusicBackendKit::MediaID;
using MusicBackendKit::MediaKind;
using MusicBackendKit::MusicBackendError;
using MusicBackendKit::Page;
using MusicBackendKit::PageRequest;
using Support::CancellationToken;

namespace {

using ArtistList = PagedList<LibraryArtist>;

// The id is the number as text; the name defaults to "Artist n" unless one is given, so a test can
// tell two copies with the same id apart.
LibraryArtist pagedListArtist(int n, const QString& name = {})
{
    return LibraryArtist(MediaID(MediaKind::artist, QString::number(n)),
                         name.isEmpty() ? QStringLiteral("Artist %1").arg(n) : name, std::nullopt,
                         std::nullopt);
}

// Equals the id of pagedListArtist(n), so lookups by id find that artist.
MediaID pagedListID(int n)
{
    return MediaID(MediaKind::artist, QString::number(n));
}

// Artists first..first+count-1 as one page.
Page<LibraryArtist> pagedListPage(int first, int count, std::optional<qint64> next,
                                  std::optional<qint64> total = std::nullopt)
{
    Page<LibraryArtist> page;
    for (int i = 0; i < count; ++i)
        page.items.append(pagedListArtist(first + i));
    // offset is the first artist's number, so a page's ids and its offset agree.
    page.offset = first;
    page.nextOffset = next;
    page.total = total;
    return page;
}

// A source the test answers by hand: every request waits until the test answers or fails it.
struct PagedListScript {
    // Pairs each request with the completion the test resolves, kept in arrival order so a test
    // answers by index.
    struct Pending {
        PageRequest request;
        Support::Completion<Page<LibraryArtist>> answer;
    };
    QList<Pending> pending;
    // Keeps every request, answered or not, so tests can assert the offsets and sizes that were
    // sent.
    QList<PageRequest> requests;
    // When false, the wait ignores the list's token, so superseded loads still deliver late
    // results and the list's own guards are what a test exercises.
    bool honoursCancellation = true;

    // The loader holds a shared_ptr, so the script lives as long as any loader or request that
    // uses it.
    static ArtistList::Loader loader(const std::shared_ptr<PagedListScript>& script)
    {
        return [script](PageRequest request, CancellationToken token) {
            return serve(script, request, token);
        };
    }

    // The script is taken by value because a coroutine keeps only copies of its by-value
    // parameters in its frame; a reference would dangle after the first suspension.
    static QCoro::Task<Page<LibraryArtist>> serve(std::shared_ptr<PagedListScript> script,
                                                  PageRequest request, CancellationToken token)
    {
        Support::Completion<Page<LibraryArtist>> answer;
        script->requests.append(request);
        script->pending.append({request, answer});
        // A default-constructed token stands in for the list's when cancellation is not honoured.
        CancellationToken waitToken;
        if (script->honoursCancellation)
            waitToken = token;
        auto waiting = answer.wait(waitToken);
        co_return co_await std::move(waiting);
    }

    // Running pending work after resolving lets the list apply the page before the test checks it.
    void answer(qsizetype index, Page<LibraryArtist> page)
    {
        pending[index].answer.resolve(std::move(page));
        TestSupport::runPending();
    }
    template <typename Error>
    void fail(qsizetype index, const Error& error)
    {
        pending[index].answer.reject(std::make_exception_ptr(error));
        TestSupport::runPending();
    }
};

class PagedListTest : public testing::Test {
protected:
    std::shared_ptr<PagedListScript> script = std::make_shared<PagedListScript>();
    // Page size 100 and prefetch distance 10, the order the clamp test confirms.
    ArtistList list{100, 10};
    int failures = 0;

    void SetUp() override
    {
        // Counts hook calls so tests can tell silent endings from reported failures.
        list.onFailure = [this](std::exception_ptr) { ++failures; };
    }

    // Loads a test left waiting end here, so no loader or list coroutine outlives the test.
    void TearDown() override
    {
        // Cleared first so the teardown rejections below cannot run the hook on a fixture that is
        // ending.
        list.onFailure = nullptr;
        for (const PagedListScript::Pending& left : script->pending)
            left.answer.reject(std::make_exception_ptr(MusicBackendError::unreachable("test over")));
        TestSupport::runPending();
    }

    // Reloads with the script and answers the first page.
    void loadFirst(Page<LibraryArtist> page)
    {
        // The reload has just appended its request, so it is the last pending one; earlier loads
        // stay pending until teardown.
        list.reload(PagedListScript::loader(script));
        script->answer(script->pending.size() - 1, std::move(page));
    }
};

} // namespace

TEST_F(PagedListTest, FirstPageLoadsAndTheLastRowsWithinTheDistanceFetchTheNextOffset)
{
    list.reload(PagedListScript::loader(script));
    EXPECT_EQ(list.phase(), ListPhase::loading());
    // A reload asks for offset 0 with the page size, written {offset, size}.
    ASSERT_EQ(script->requests, (QList<PageRequest>{{0, 100}}));

    script->answer(0, pagedListPage(0, 100, 100, 250));
    EXPECT_EQ(list.phase(), ListPhase::loaded());
    EXPECT_TRUE(list.hasMore());
    EXPECT_EQ(list.total(), 250);
    EXPECT_EQ(list.count(), 100);

    // With 100 items and a distance of 10, only indexes 90 to 99 trigger; 89 falls just outside.
    list.loadMoreIfNeeded(pagedListID(89));  // index 89: outside the last ten
    EXPECT_EQ(script->requests.size(), 1);
    list.loadMoreIfNeeded(pagedListArtist(90));  // index 90: the first of the last ten
    EXPECT_TRUE(list.isLoadingMore());
    // Neither this trigger nor the explicit loadMore adds a request while the next page is
    // loading, so only two are ever sent.
    list.loadMoreIfNeeded(pagedListID(99));
    list.loadMore();
    EXPECT_EQ(script->requests, (QList<PageRequest>{{0, 100}, {100, 100}}));

    script->answer(1, pagedListPage(100, 100, 200));
    EXPECT_FALSE(list.isLoadingMore());
    EXPECT_EQ(list.count(), 200);
    EXPECT_EQ(list.total(), 250);  // a page without a total keeps the old one
    EXPECT_EQ(list.phase(), ListPhase::loaded());
}

// With distance 0 no row triggers. With distance 5 and only 5 items every row does, index 0
// included, so the third request asks for offset 5.
TEST_F(PagedListTest, PrefetchDistanceZeroNeverTriggersAndOneAtLeastTheCountAlwaysDoes)
{
    ArtistList never(100, 0, PagedListScript::loader(script));
    never.reload();
    script->answer(0, pagedListPage(0, 5, 5));
    never.loadMoreIfNeeded(pagedListID(4));
    EXPECT_EQ(script->requests.size(), 1);

    ArtistList always(100, 5, PagedListScript::loader(script));
    always.reload();
    script->answer(1, pagedListPage(0, 5, 5));
    always.loadMoreIfNeeded(pagedListID(0));
    EXPECT_EQ(script->requests.size(), 3);
    EXPECT_EQ(script->requests.last(), (PageRequest{5, 100}));
}

TEST_F(PagedListTest, UnknownIdsAndUnloadedListsTriggerNothing)
{
    // Ignored with nothing loaded, while the first page loads, after it fails, and for id 500,
    // which the 20 loaded ids lack. The two requests are the failed reload and loadFirst's.
    list.loadMoreIfNeeded(pagedListID(1));
    list.reload(PagedListScript::loader(script));
    list.loadMoreIfNeeded(pagedListID(1));  // first page still loading
    script->fail(0, MusicBackendError::backend("down"));
    list.loadMoreIfNeeded(pagedListID(1));  // first page failed
    loadFirst(pagedListPage(0, 20, 20));
    list.loadMoreIfNeeded(pagedListID(500));
    EXPECT_EQ(script->requests.size(), 2);
}

TEST_F(PagedListTest, EmptyPageEndsTheListAndDuplicatesNeverReplaceTheFirstOccurrence)
{
    // Duplicates inside the first page keep the first.
    Page<LibraryArtist> first = pagedListPage(0, 3, 3, 10);
    // Adds a second artist with id 1 to the page, so count 3 shows the duplicate was dropped and
    // the name shows the first was kept.
    first.items.append(pagedListArtist(1, QStringLiteral("Second copy")));
    loadFirst(first);
    ASSERT_EQ(list.count(), 3);
    EXPECT_EQ(list.items().at(1).name, QStringLiteral("Artist 1"));

    // A page of duplicates only adds nothing but takes its next offset and total.
    list.loadMore();
    // Ids 0 to 2 again: nothing is added, but the next offset 6 and the total 12 still take
    // effect.
    Page<LibraryArtist> duplicates = pagedListPage(0, 3, 6, 12);
    script->answer(1, duplicates);
    EXPECT_EQ(list.count(), 3);
    EXPECT_EQ(list.total(), 12);
    EXPECT_TRUE(list.hasMore());
    list.loadMore();
    EXPECT_EQ(script->requests.last(), (PageRequest{6, 100}));

    // An empty page ends the list whatever it says.
    script->answer(2, pagedListPage(6, 0, 200));
    EXPECT_FALSE(list.hasMore());
    // count of total, after the empty page ended the list.
    EXPECT_EQ(LibraryFormat::countLabel(list), QStringLiteral("3 of 12"));
    list.loadMore();
    // With the list ended, loadMore sends nothing; still three requests.
    EXPECT_EQ(script->requests.size(), 3);

    // reload() clears the total.
    list.reload();
    EXPECT_EQ(list.total(), std::nullopt);
    EXPECT_EQ(list.count(), 0);
}

TEST_F(PagedListTest, ReloadDuringALoadDropsTheOldPageAndItsFailureSilently)
{
    list.reload(PagedListScript::loader(script));
    // A reload without an argument reuses the stored loader and cancels the first request.
    list.reload();
    ASSERT_EQ(script->requests.size(), 2);
    // The first request was cancelled: it ends with CancelledError, which stays silent.
    TestSupport::runPending();
    script->answer(1, pagedListPage(0, 2, std::nullopt));
    EXPECT_EQ(list.count(), 2);
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(list.phase(), ListPhase::loaded());
}

TEST_F(PagedListTest, ALoaderIgnoringCancellationCannotApplyAStalePageOrFailure)
{
    script->honoursCancellation = false;
    list.reload(PagedListScript::loader(script));
    list.reload();
    // The newer request is answered first and the stale one after it; only the newer page applies,
    // so one item with id 10 remains.
    script->answer(1, pagedListPage(10, 1, std::nullopt));
    script->answer(0, pagedListPage(0, 5, 5));
    EXPECT_EQ(list.count(), 1);
    EXPECT_EQ(list.items().first().id, pagedListID(10));

    list.reload();
    list.reload();
    // Request 2 was superseded by the second reload, so its failure leaves the list loading and
    // calls no hook.
    script->fail(2, MusicBackendError::unreachable("gone"));
    EXPECT_EQ(list.phase(), ListPhase::loading());
    EXPECT_EQ(failures, 0);
}

TEST_F(PagedListTest, CancelStopsTheFirstPageOrTheNextPageAndKeepsWhatIsLoaded)
{
    script->honoursCancellation = false;
    list.reload(PagedListScript::loader(script));
    list.cancel();
    EXPECT_EQ(list.phase(), ListPhase::idle());
    // After cancel() the list is idle, and the late answer is not applied.
    script->answer(0, pagedListPage(0, 5, 5));
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(list.phase(), ListPhase::idle());

    loadFirst(pagedListPage(0, 5, 5));
    list.loadMore();
    list.cancel();
    EXPECT_FALSE(list.isLoadingMore());
    EXPECT_EQ(list.phase(), ListPhase::loaded());
    // Request 2 is the cancelled next page; its late answer is not applied, so the count stays 5.
    script->answer(2, pagedListPage(5, 5, std::nullopt));
    EXPECT_EQ(list.count(), 5);
    list.loadMoreIfNeeded(pagedListID(4));
    // The next offset was not moved by the cancelled page, so a later trigger at index 4 asks for
    // offset 5 again.
    EXPECT_EQ(script->requests.last(), (PageRequest{5, 100}));
}

// reset() clears items, total and more, and forgets the loader, so the reload after it sends no
// fourth request.
TEST_F(PagedListTest, ResetForgetsTheLoaderSoReloadStaysIdle)
{
    loadFirst(pagedListPage(0, 5, 5, 5));
    list.reset();
    list.reload();
    EXPECT_EQ(list.phase(), ListPhase::idle());
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(list.total(), std::nullopt);
    EXPECT_FALSE(list.hasMore());
    EXPECT_EQ(script->requests.size(), 1);
}

TEST_F(PagedListTest, FailedFirstPageShowsTheErrorsTextAndCallsTheHookOnce)
{
    list.reload(PagedListScript::loader(script));
    script->fail(0, MusicBackendError::unauthorized());
    // A MusicBackendError shows its own sentence as the failed phase's text.
    EXPECT_EQ(list.phase(), ListPhase::failed(QStringLiteral("The music source rejected the sign-in.")));
    EXPECT_EQ(failures, 1);

    list.reload();
    script->fail(1, std::runtime_error("disk on fire"));
    // Any other std::exception shows its what() text; the hook runs once for each failure.
    EXPECT_EQ(list.phase(), ListPhase::failed(QStringLiteral("disk on fire")));
    EXPECT_EQ(failures, 2);
}

TEST_F(PagedListTest, FailedNextPageKeepsItemsAndRetryAsksTheSameOffset)
{
    loadFirst(pagedListPage(0, 10, 10));
    list.loadMore();
    script->fail(1, MusicBackendError::backend("Server error"));
    // A failed next page stores its message apart from the phase, keeps loaded items and stays
    // loaded.
    EXPECT_EQ(list.loadMoreError(), QStringLiteral("Server error"));
    EXPECT_FALSE(list.isLoadingMore());
    EXPECT_EQ(list.phase(), ListPhase::loaded());
    EXPECT_EQ(list.count(), 10);
    EXPECT_EQ(failures, 1);

    list.retryLoadMore();
    EXPECT_EQ(list.loadMoreError(), std::nullopt);
    // Retrying clears the error and asks for the same offset, 10, since the failed page never
    // moved it.
    EXPECT_EQ(script->requests.last(), (PageRequest{10, 100}));
}

// The list is destroyed while its load is pending; the loader ignores the token, so the failure
// arrives afterwards and must not reach the hook.
TEST_F(PagedListTest, ADroppedListDropsItsResult)
{
    auto dropped = std::make_unique<ArtistList>(10, 1, PagedListScript::loader(script));
    int hookCalls = 0;
    dropped->onFailure = [&hookCalls](std::exception_ptr) { ++hookCalls; };
    script->honoursCancellation = false;
    dropped->reload();
    dropped.reset();
    script->fail(0, MusicBackendError::backend("late"));
    EXPECT_EQ(hookCalls, 0);
}

TEST(PagedListSetupTest, ClampsPageSizeAndPrefetchDistance)
{
    // The page size clamps to at least 1 and the prefetch distance to at least 0; in-range values
    // are kept.
    const ArtistList list(0, -3);
    EXPECT_EQ(list.pageSize(), 1);
    EXPECT_EQ(list.prefetchDistance(), 0);
    const ArtistList negative(-7, 4);
    EXPECT_EQ(negative.pageSize(), 1);
    EXPECT_EQ(negative.prefetchDistance(), 4);
}

// Local edits --------------------------------------------------------------------------------------

namespace {

// Replays the range signals on a mirror, as an item-model adapter would, so a test can compare
// the mirror with items().
struct PagedListMirror {
    QList<MediaID> ids;
    explicit PagedListMirror(ArtistList& list)
    {
        // Reads the new rows from items() when the signal fires, so the ranges must already be
        // applied and correctly numbered when it is emitted.
        QObject::connect(&list, &PagedListBase::itemsAppended, [this, &list](qsizetype first, qsizetype count) {
            for (qsizetype i = first; i < first + count; ++i)
                ids.append(list.items().at(i).id);
        });
        QObject::connect(&list, &PagedListBase::itemInserted,
                         [this, &list](qsizetype i) { ids.insert(i, list.items().at(i).id); });
        QObject::connect(&list, &PagedListBase::itemRemoved, [this](qsizetype i) { ids.removeAt(i); });
        QObject::connect(&list, &PagedListBase::itemsReset, [this] { ids.clear(); });
    }
};

QList<MediaID> pagedListIDs(const ArtistList& list)
{
    QList<MediaID> ids;
    for (const LibraryArtist& a : list.items())
        ids.append(a.id);
    return ids;
}

} // namespace

TEST_F(PagedListTest, InsertReplaceRemoveAndUpdateFollowTheirRules)
{
    PagedListMirror mirror(list);
    QSignalSpy replaced(&list, &PagedListBase::itemReplaced);
    loadFirst(pagedListPage(0, 3, 3, 3));

    // The id is already present, so the index is ignored and nothing changes, not the total or the
    // name.
    list.insert(pagedListArtist(1, QStringLiteral("Again")), 0);  // present: nothing at all
    EXPECT_EQ(list.total(), 3);
    EXPECT_EQ(list.items().at(1).name, QStringLiteral("Artist 1"));

    // Out-of-range indexes clamp: -5 inserts at the front and 10000 at the end; each new item
    // raises the total by one, from 3 to 5.
    list.insert(pagedListArtist(7), -5);
    list.insert(pagedListArtist(8), 10000);
    EXPECT_EQ(pagedListIDs(list), (QList<MediaID>{pagedListID(7), pagedListID(0), pagedListID(1),
                                                  pagedListID(2), pagedListID(8)}));
    EXPECT_EQ(list.total(), 5);

    // replace returns false for an id that is absent and true when it swaps an item, emitting
    // itemReplaced once.
    EXPECT_FALSE(list.replace(pagedListArtist(42)));
    EXPECT_TRUE(list.replace(pagedListArtist(1, QStringLiteral("Renamed"))));
    EXPECT_EQ(list.items().at(2).name, QStringLiteral("Renamed"));
    EXPECT_EQ(replaced.count(), 1);

    list.update(pagedListID(2), [](LibraryArtist& a) { a.id = pagedListID(99); });  // id changed: dropped
    // The list is now 7, 0, 1, 2, 8, so id 2 still sits at index 3, unchanged by the discarded
    // edit.
    EXPECT_EQ(list.items().at(3).id, pagedListID(2));
    list.update(pagedListID(2), [](LibraryArtist& a) { a.isFavorite = true; });
    EXPECT_EQ(list.items().at(3).isFavorite, true);

    // remove returns the item and the index it held: id 0 was at 1 after 7 was put in front.
    const auto removed = list.remove(pagedListID(0));
    ASSERT_TRUE(removed);
    EXPECT_EQ(removed->first.id, pagedListID(0));
    EXPECT_EQ(removed->second, 1);
    EXPECT_EQ(list.remove(pagedListID(0)), std::nullopt);
    EXPECT_EQ(list.total(), 4);

    // The index follows the renumbering: lookups after edits find the right rows.
    EXPECT_EQ(list.indexOf(pagedListID(8)), 3);
    // Equal lists show that every signal carried the right index.
    EXPECT_EQ(mirror.ids, pagedListIDs(list));
}

TEST_F(PagedListTest, RemoveNeverTakesTheTotalBelowZeroAndLeavesAnAbsentTotalAbsent)
{
    // A total of 0 stays 0 after a remove, never -1.
    loadFirst(pagedListPage(0, 2, std::nullopt, 0));
    list.remove(pagedListID(0));
    EXPECT_EQ(list.total(), 0);

    loadFirst(pagedListPage(0, 2, std::nullopt));
    list.remove(pagedListID(0));
    // An absent total stays absent through remove and insert.
    EXPECT_EQ(list.total(), std::nullopt);
    list.insert(pagedListArtist(5), 0);
    EXPECT_EQ(list.total(), std::nullopt);
}

TEST_F(PagedListTest, EqualAssignmentsEmitNothing)
{
    QSignalSpy phase(&list, &PagedListBase::phaseChanged);
    QSignalSpy items(&list, &PagedListBase::itemsChanged);
    QSignalSpy more(&list, &PagedListBase::hasMoreChanged);
    // With no loader, reload, cancel and reset emit nothing.
    list.reload();  // idle without a loader: stays idle
    list.cancel();
    list.reset();
    EXPECT_EQ(phase.count(), 0);
    EXPECT_EQ(items.count(), 0);
    EXPECT_EQ(more.count(), 0);

    loadFirst(pagedListPage(0, 2, 2));
    // loadFirst gives one items change and one hasMore change.
    EXPECT_EQ(phase.count(), 2);  // loading, loaded
    EXPECT_EQ(items.count(), 1);
    EXPECT_EQ(more.count(), 1);
    list.update(pagedListID(0), [](LibraryArtist&) {});
    // replace reports success even for an equal item, but neither this nor the no-op update emits
    // itemsChanged.
    EXPECT_TRUE(list.replace(pagedListArtist(1)));
    EXPECT_EQ(items.count(), 1);
}
