// Fetching all albums of an artist page by page, and of an artist group concurrently, on the
// fake source.
#include "MusicBackendKit/MusicBackendError.h"
#include "MusicBackendKitTestSupport/FakeMusicBackend.h"
#include "MusicBackendKitTestSupport/TaskProbe.h"
#include "Support/CancellationSource.h"
#include "Support/CancelledError.h"
#include "TestSupport/RunTask.h"

#include <gtest/gtest.h>

using namespace MusicBackendKit;
using MusicBackendKitTestSupport::FakeMusicBackend;
using MusicBackendKitTestSupport::TaskProbe;
using TestSupport::runPending;
using TestSupport::runTask;
using Op = FakeMusicBackend::Operation;

namespace {

MediaID artistID(const QString& raw)
{
    return MediaID(MediaKind::artist, raw);
}

// Builds an album whose MediaID raw value and title are both raw, leaving every optional field
// empty, so titles identify albums in the assertions.
LibraryAlbum album(const QString& raw)
{
    return LibraryAlbum(MediaID(MediaKind::album, raw), raw, std::nullopt, std::nullopt,
                        std::nullopt, std::nullopt, std::nullopt);
}

// Names run prefix0, prefix1 and so on, so "b9999" is the 10000th album.
QList<LibraryAlbum> albums(const QString& prefix, int count)
{
    QList<LibraryAlbum> list;
    for (int i = 0; i < count; ++i)
        list.append(album(prefix + QString::number(i)));
    return list;
}

QStringList titles(const QList<LibraryAlbum>& list)
{
    QStringList result;
    for (const LibraryAlbum& a : list)
        result << a.title;
    return result;
}

// Reads the second argument the fake recorded for each albums call, text such as "offset=200", in
// call order.
QStringList offsets(const FakeMusicBackend& fake)
{
    QStringList result;
    for (const auto& call : fake.callsOf(Op::albums))
        result << call.arguments.value(1);
    return result;
}

std::shared_ptr<FakeMusicBackend> makeFake()
{
    return std::make_shared<FakeMusicBackend>("fake", "Fake", BackendCapabilities());
}

// Members keep the order given, which is the order the merged result must follow.
ArtistGroup group(const QStringList& members)
{
    ArtistGroup g;
    g.id = QStringLiteral("g");
    for (const QString& m : members)
        g.members.append(LibraryArtist(artistID(m), m, std::nullopt, std::nullopt));
    return g;
}

} // namespace

TEST(AllAlbumsTest, WalksPagesUpToTheLimit)
{
    auto fake = makeFake();
    fake->library.artistAlbums[artistID("big")] = albums("b", 12000);
    fake->library.artistAlbums[artistID("mid")] = albums("m", 450);

    // 12000 albums with 200 per page and a limit of 10000: the walk stops after 10000 / 200 = 50
    // requests and never asks for the remaining 2000.
    const QList<LibraryAlbum> big = runTask(fake->allAlbums(artistID("big"), 200, 10000, {}));
    EXPECT_EQ(big.size(), 10000);
    EXPECT_EQ(big.last().title, "b9999");
    EXPECT_EQ(fake->callCount(Op::albums), 50);

    auto second = makeFake();
    second->library.artistAlbums[artistID("mid")] = albums("m", 450);
    // 450 albums: the pages at 0 and 200 are full, and the page at 400 returns 50 with no next
    // offset, so there are three requests.
    EXPECT_EQ(runTask(second->allAlbums(artistID("mid"), 200, 10000, {})).size(), 450);
    EXPECT_EQ(offsets(*second), QStringList({"offset=0", "offset=200", "offset=400"}));
}

TEST(AllAlbumsTest, AShortPageWithANextOffsetLeadsToAnotherRequest)
{
    // The fake returns at most 30 items per page, fewer than the 200 asked for. The walk must
    // follow each page's nextOffset instead of treating a short page as the end, with or without a
    // reported total, giving offsets 0, 30 and 60 for 70 albums.
    for (bool reportsTotal : {true, false}) {
        auto fake = makeFake();
        fake->reportsTotal = reportsTotal;
        fake->maxPageItems = 30;
        fake->library.artistAlbums[artistID("a")] = albums("a", 70);
        EXPECT_EQ(runTask(fake->allAlbums(artistID("a"), 200, 10000, {})), albums("a", 70));
        EXPECT_EQ(offsets(*fake), QStringList({"offset=0", "offset=30", "offset=60"}));
    }
}

TEST(AllAlbumsTest, PageSizeAndLimitBounds)
{
    struct Case {
        const char* name;
        qint64 pageSize;
        qint64 limit;
        int expectedCount;
        int expectedRequests;
    };
    // A page size of zero or less is raised to one, so a limit of 3 costs three requests, each
    // asking for limit=1. A limit of zero or less returns empty without any request, and a limit
    // of 7 is met by the first page.
    const Case cases[] = {
        {"page size 0 asks for one", 0, 3, 3, 3},
        {"negative page size asks for one", -5, 2, 2, 2},
        {"limit 0", 200, 0, 0, 0},
        {"negative limit", 200, -1, 0, 0},
        {"limit inside a page", 200, 7, 7, 1},
    };
    for (const Case& c : cases) {
        auto fake = makeFake();
        fake->library.artistAlbums[artistID("a")] = albums("a", 10);
        EXPECT_EQ(runTask(fake->allAlbums(artistID("a"), c.pageSize, c.limit, {})).size(),
                  c.expectedCount)
            << c.name;
        EXPECT_EQ(fake->callCount(Op::albums), c.expectedRequests) << c.name;
        if (c.pageSize <= 0) {
            EXPECT_EQ(fake->callsOf(Op::albums).first().arguments.value(2), "limit=1") << c.name;
        }
    }
}

namespace {

// A source whose every page points at offset 0 again.
class StuckSource : public FakeMusicBackend {
public:
    StuckSource() : FakeMusicBackend("stuck", "Stuck", BackendCapabilities()) {}
    using MusicBackend::albums;
    // Returns one item per page and always reports nextOffset 0, so following offsets alone would
    // never finish.
    QCoro::Task<Page<LibraryAlbum>> albums(std::optional<MediaID>, PageRequest page, Token) override
    {
        Page<LibraryAlbum> result;
        result.items = {album("same")};
        result.offset = page.offset;
        result.nextOffset = 0;
        co_return result;
    }
};

} // namespace

TEST(AllAlbumsTest, ASourceThatDoesNotAdvanceStillEndsAtTheLimit)
{
    StuckSource source;
    // Each page yields one item, so 25 requests reach the limit of 25, and the walk ends even
    // though the offset never moves.
    EXPECT_EQ(runTask(source.allAlbums(artistID("a"), 5, 25, {})).size(), 25);
}

TEST(AllAlbumsTest, AFailingPageFailsTheWalk)
{
    auto fake = makeFake();
    fake->library.artistAlbums[artistID("a")] = albums("a", 450);
    // Only the request at offset 200 fails, after the first page succeeded; the walk throws that
    // same error rather than returning the partial list.
    fake->fail(Op::albums, MusicBackendError::unreachable("down"), FakeMusicBackend::Times::once,
               "offset=200");
    try {
        runTask(fake->allAlbums(artistID("a"), 200, 10000, {}));
        FAIL() << "no error";
    } catch (const MusicBackendError& error) {
        EXPECT_EQ(error, MusicBackendError::unreachable("down"));
    }

    // An error that is not a MusicBackendError also propagates unchanged.
    fake->fail(Op::albums, std::runtime_error("transport"), FakeMusicBackend::Times::once);
    EXPECT_THROW(runTask(fake->allAlbums(artistID("a"), 200, 10000, {})), std::runtime_error);
}

TEST(GroupAlbumsTest, MergesInMemberOrderWhateverFinishesFirst)
{
    auto fake = makeFake();
    // X belongs to both members; the merged list keeps it once, at its place among A's albums.
    fake->library.artistAlbums[artistID("A")] = {album("a1"), album("X"), album("a2")};
    fake->library.artistAlbums[artistID("B")] = {album("X"), album("b1")};
    // A's request is held so that B finishes first; the result must still list A's albums before
    // B's.
    fake->hold(Op::albums, "artist:A");

    TaskProbe<QList<LibraryAlbum>> probe(fake->albums(group({"A", "B"}), 200, {}));
    runPending();
    EXPECT_FALSE(probe.isDone());
    EXPECT_EQ(fake->waiting(Op::albums), 1);  // B has finished; A is held

    fake->release(Op::albums, "artist:A");
    runPending();
    ASSERT_TRUE(probe.isDone());
    EXPECT_EQ(titles(probe.value()), QStringList({"a1", "X", "a2", "b1"}));
}

TEST(GroupAlbumsTest, AFailingMemberCancelsTheOthersAndWaitsForThem)
{
    auto fake = makeFake();
    fake->library.artistAlbums[artistID("A")] = albums("a", 3);
    fake->library.artistAlbums[artistID("B")] = albums("b", 3);
    // A finishes its current page before it looks at its token.
    fake->hold(Op::albums, "artist:A", /*endsOnCancel=*/false);
    // B fails every call, which cancels A. Since A ignores cancellation until it is released, the
    // group result waits for A to end before reporting B's error.
    fake->fail(Op::albums, MusicBackendError::unauthorized(), FakeMusicBackend::Times::always,
               "artist:B");

    TaskProbe<QList<LibraryAlbum>> probe(fake->albums(group({"A", "B"}), 200, {}));
    runPending();
    EXPECT_FALSE(probe.isDone()) << "must wait for A to end";

    fake->release(Op::albums, "artist:A");
    runPending();
    ASSERT_TRUE(probe.isDone());
    // Exactly one cancellation, A's, triggered by B's failure.
    EXPECT_EQ(fake->cancellations(Op::albums), 1);
    try {
        probe.rethrow();
        FAIL() << "no error";
    } catch (const MusicBackendError& error) {
        EXPECT_EQ(error.kind(), MusicBackendError::Kind::unauthorized);
    }
}

TEST(GroupAlbumsTest, CancellingTheCallerCancelsEveryMember)
{
    auto fake = makeFake();
    // Holds every member's request so all three are in flight when the caller cancels.
    fake->hold(Op::albums);
    Support::CancellationSource caller;
    TaskProbe<QList<LibraryAlbum>> probe(fake->albums(group({"A", "B", "C"}), 200, caller.token()));
    runPending();
    EXPECT_EQ(fake->waiting(Op::albums), 3);

    caller.cancel();
    runPending();
    ASSERT_TRUE(probe.isDone());
    EXPECT_EQ(fake->cancellations(Op::albums), 3);
    // The caller's cancellation surfaces as CancelledError, not as a backend error.
    EXPECT_THROW(probe.rethrow(), Support::CancelledError);
}

TEST(GroupAlbumsTest, AnEmptyGroupMakesNoCall)
{
    auto fake = makeFake();
    // No members means no requests and an empty list.
    EXPECT_TRUE(runTask(fake->albums(ArtistGroup(), 200, {})).isEmpty());
    EXPECT_EQ(fake->calls().size(), 0);
}
