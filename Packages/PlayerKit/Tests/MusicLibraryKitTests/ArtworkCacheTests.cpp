// The artwork cache over the fake source: one fetch per reference, the negative set, the LRU
// budgets, clear(), lifetime, and decoding of real image bytes.
#include "MusicBackendKit/MusicBackendError.h"
#include "MusicBackendKitTestSupport/FakeMusicBackend.h"
#include "MusicBackendKitTestSupport/TaskProbe.h"
#include "MusicLibraryKit/ArtworkCache.h"
#include "TestSupport/LogCapture.h"
#include "TestSupport/RunTask.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>

#include <gtest/gtest.h>

#include <functional>

using namespace MusicBackendKit;
using MusicBackendKitTestSupport::FakeMusicBackend;
using MusicBackendKitTestSupport::TaskProbe;
using MusicLibraryKit::Artwork;
using MusicLibraryKit::ArtworkCache;
using TestSupport::runTask;
using Op = FakeMusicBackend::Operation;
using Times = FakeMusicBackend::Times;

namespace {

// QBuffer writes into `bytes`, so the array holds the encoded file once the writer returns.
QByteArray encode(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.write(image);
    return bytes;
}

// ARGB32 costs four bytes per pixel in the cache's byte accounting, so the default 10x10 image
// counts as 400 bytes in the budget tests.
QByteArray png(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::red);
    return encode(image, "png");
}

// A JPEG with an EXIF APP1 segment holding only the orientation tag, placed after the SOI marker.
QByteArray jpegWithOrientation(int width, int height, quint16 orientation)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::blue);
    const QByteArray jpeg = encode(image, "jpeg");
    // Only the byte for `orientation` varies; char() keeps its low byte, which holds the small
    // values used here.
    QByteArray app1 = QByteArray::fromHex("FFE10022") + QByteArray("Exif\0\0", 6)
        + QByteArray::fromHex("4D4D002A00000008" "0001" "011200030000000100")
        + char(orientation) + QByteArray::fromHex("0000" "00000000");
    return jpeg.left(2) + app1 + jpeg.mid(2);
}

ArtworkRef ref(const QString& raw)
{
    return ArtworkRef(raw);
}

// One fake backend with only the artwork capability, and a cache over it at thumbnail size; the
// default budgets are the cache's own.
struct Fixture {
    explicit Fixture(qint64 limitBytes = ArtworkCache::defaultLimitBytes,
                     qint64 limitCount = ArtworkCache::defaultLimitCount)
        : fake(std::make_shared<FakeMusicBackend>("fake", "Fake", BackendCapabilities::artwork)),
          cache(ArtworkCache::create(fake, ArtworkCache::thumbnailPixels, limitBytes, limitCount))
    {
    }

    std::optional<Artwork> load(const QString& raw)
    {
        // Uses EXPECT rather than ASSERT, because gtest's ASSERT returns early and can only be
        // used in functions that return void.
        TaskProbe<std::optional<Artwork>> probe(cache->image(ref(raw)));
        EXPECT_TRUE(probe.finish());
        return probe.value();
    }

    void add(const QString& raw, int width = 10, int height = 10)
    {
        // The fake serves these PNG bytes for the reference on a later artwork fetch.
        fake->library.artwork[ref(raw)] = png(width, height);
    }

    std::shared_ptr<FakeMusicBackend> fake;
    std::shared_ptr<ArtworkCache> cache;
};

} // namespace

TEST(ArtworkCacheTest, ConcurrentRequestsShareOneFetch)
{
    Fixture f;
    f.add("a", 40, 20);
    // Holding the fetch keeps the first request in flight, so the second one arrives while it runs
    // and must join it rather than start its own.
    f.fake->hold(Op::artwork);
    TaskProbe<std::optional<Artwork>> first(f.cache->image(ref("a")));
    TaskProbe<std::optional<Artwork>> second(f.cache->image(ref("a")));
    f.fake->release(Op::artwork);
    ASSERT_TRUE(first.finish());
    ASSERT_TRUE(second.finish());

    EXPECT_EQ(f.fake->callCount(Op::artwork), 1);
    // The second argument is the pixel size the cache asks for: 200, from the thumbnail size the
    // fixture passes.
    EXPECT_EQ(f.fake->callsOf(Op::artwork).first().arguments, QStringList({"a", "200"}));
    ASSERT_TRUE(first.value() && second.value());
    EXPECT_EQ(first.value()->image, second.value()->image);
    EXPECT_EQ(first.value()->pixelWidth(), 40);
    const ArtworkCache::Statistics stats = f.cache->statistics();
    // The joined request counts as neither a hit nor a second miss.
    EXPECT_EQ(stats.misses, 1);
    EXPECT_EQ(stats.fetches, 1);
    EXPECT_EQ(stats.hits, 0);
    EXPECT_EQ(stats.count, 1);
    // 40 x 20 pixels at 4 bytes each gives 3200 bytes.
    EXPECT_EQ(stats.bytes, 40 * 4 * 20);

    // Once the image is stored, a load is served from memory and counts as the first hit.
    EXPECT_TRUE(f.load("a"));
    EXPECT_EQ(f.cache->statistics().hits, 1);
}

TEST(ArtworkCacheTest, FinalFailuresAreRememberedOthersAreRetried)
{
    struct Case {
        const char* name;
        std::function<void(FakeMusicBackend&)> script;
        bool remembered;
    };
    // notFound and unsupported are final and go into the negative set; unreachable and an
    // exception outside the error type are retried on the next load.
    const Case cases[] = {
        {"notFound",
         [](FakeMusicBackend& b) {
             b.fail(Op::artwork, MusicBackendError::notFound(MediaID(MediaKind::album, "x")), Times::always);
         },
         true},
        {"unsupported",
         [](FakeMusicBackend& b) {
             b.fail(Op::artwork, MusicBackendError::unsupported(BackendCapabilities::artwork), Times::always);
         },
         true},
        {"unreachable",
         [](FakeMusicBackend& b) {
             b.fail(Op::artwork, MusicBackendError::unreachable("down"), Times::always);
         },
         false},
        {"outside the contract",
         [](FakeMusicBackend& b) { b.fail(Op::artwork, std::runtime_error("socket"), Times::always); },
         false},
    };
    for (const Case& c : cases) {
        Fixture f;
        c.script(*f.fake);
        EXPECT_EQ(f.load("a"), std::nullopt) << c.name;
        EXPECT_EQ(f.cache->statistics().failures, 1) << c.name;
        EXPECT_EQ(f.load("a"), std::nullopt) << c.name;
        const ArtworkCache::Statistics stats = f.cache->statistics();
        // Remembered: 1 fetch, 1 hit, 1 miss, 1 failure. Retried: 2 fetches, 0 hits, 2 misses and
        // 2 failures.
        EXPECT_EQ(f.fake->callCount(Op::artwork), c.remembered ? 1 : 2) << c.name;
        EXPECT_EQ(stats.hits, c.remembered ? 1 : 0) << c.name;
        EXPECT_EQ(stats.misses, c.remembered ? 1 : 2) << c.name;
        EXPECT_EQ(stats.failures, c.remembered ? 1 : 2) << c.name;
    }
}

TEST(ArtworkCacheTest, UndecodableAndOversizedImagesAreRemembered)
{
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // Every case fails at decoding, including a PNG 9000 pixels wide, and each is remembered after
    // one fetch.
    const Case cases[] = {
        {"not an image", QByteArray("definitely not an image")},
        {"empty", QByteArray()},
        {"truncated PNG", png(50, 50).left(40)},
        {"9000 px wide PNG", png(9000, 1)},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.fake->library.artwork[ref("a")] = c.bytes;
        TestSupport::LogCapture log;
        EXPECT_EQ(f.load("a"), std::nullopt) << c.name;
        // The log line must report the decode failure together with the running failure count, 1
        // here.
        EXPECT_TRUE(log.contains("co.quorbel.tavlen.ArtworkCache: artwork not decodable, 1 failures"))
            << c.name;
        EXPECT_EQ(f.load("a"), std::nullopt) << c.name;
        EXPECT_EQ(f.fake->callCount(Op::artwork), 1) << c.name;
        EXPECT_EQ(f.cache->statistics().failures, 1) << c.name;
    }
    // A width of 8192 still decodes, so the width limit lies above 8192 and below 9000; scaling to
    // a longest edge of 200 keeps the 1-pixel height at 1 rather than dropping it to zero.
    EXPECT_EQ(ArtworkCache::decode(png(8192, 1), 200)->size(), QSize(200, 1));
}

TEST(ArtworkCacheTest, ErrorsOfTheSourceAreLogged)
{
    Fixture f;
    // Only one failure is scripted, enough for the single load below to log it.
    f.fake->fail(Op::artwork, MusicBackendError::unreachable("down"), Times::once);
    TestSupport::LogCapture log;
    f.load("a");
    EXPECT_TRUE(log.contains("artwork failed, 1 failures"));
}

TEST(ArtworkCacheTest, EvictsTheLeastRecentlyUsed)
{
    {
        // With a count budget of 2, loading C evicts A, the oldest, and nothing else.
        Fixture f(ArtworkCache::defaultLimitBytes, 2);
        for (const char* name : {"A", "B", "C"})
            f.add(name);
        f.load("A");
        f.load("B");
        f.load("C");
        EXPECT_FALSE(f.cache->cached(ref("A")));
        EXPECT_TRUE(f.cache->cached(ref("B")));
        EXPECT_EQ(f.cache->statistics().evictions, 1);
        EXPECT_EQ(f.cache->statistics().count, 2);
    }
    {
        Fixture f(ArtworkCache::defaultLimitBytes, 2);
        for (const char* name : {"A", "B", "C"})
            f.add(name);
        f.load("A");
        f.load("B");
        // Loading A again makes B the least recently used, so C evicts B.
        f.load("A");  // touched
        f.load("C");
        EXPECT_TRUE(f.cache->cached(ref("A")));
        EXPECT_FALSE(f.cache->cached(ref("B")));
    }
    {
        Fixture f(ArtworkCache::defaultLimitBytes, 2);
        for (const char* name : {"A", "B", "C"})
            f.add(name);
        f.load("A");
        f.load("B");
        // cached() only peeks: it neither reorders the entries nor counts a hit, so A stays the
        // oldest and is evicted by C, and hits stays 0.
        EXPECT_TRUE(f.cache->cached(ref("A")));  // looks, does not touch
        f.load("C");
        EXPECT_FALSE(f.cache->cached(ref("A")));
        EXPECT_EQ(f.cache->statistics().hits, 0);
    }
}

TEST(ArtworkCacheTest, ByteBudgetKeepsTheNewestEvenWhenOversized)
{
    // small costs 400 bytes and big costs 1600. Loading big evicts small, yet big stays although
    // it alone exceeds the 1000-byte budget: the newest entry is kept.
    Fixture f(1000, 10);  // bytes: a 20x20 image costs 1600
    f.add("big", 20, 20);
    f.add("small", 10, 10);  // 400
    f.load("small");
    f.load("big");
    EXPECT_TRUE(f.cache->cached(ref("big")));
    EXPECT_FALSE(f.cache->cached(ref("small")));
    EXPECT_EQ(f.cache->statistics().count, 1);
    EXPECT_EQ(f.cache->statistics().bytes, 1600);
}

TEST(ArtworkCacheTest, ACountBelowOneMeansOne)
{
    // Both 0 and -1 act as a count limit of 1, so only B, the last loaded, remains.
    for (qint64 limitCount : {0, -1}) {
        Fixture f(ArtworkCache::defaultLimitBytes, limitCount);
        f.add("A");
        f.add("B");
        f.load("A");
        f.load("B");
        EXPECT_EQ(f.cache->statistics().count, 1) << limitCount;
        EXPECT_TRUE(f.cache->cached(ref("B"))) << limitCount;
    }
}

TEST(ArtworkCacheTest, ClearDropsImagesAndTheNegativeSetButKeepsCounters)
{
    Fixture f;
    f.add("A");
    // Only the fetch of "missing" fails: A's first load succeeds, as the counters below show.
    f.fake->fail(Op::artwork, MusicBackendError::notFound(MediaID(MediaKind::album, "m")), Times::once, "missing");
    f.load("A");
    f.load("missing");
    f.load("A");
    f.cache->clear();
    // hits 1 (A's second load), misses and fetches 2 (A and "missing"), failures 1. clear() keeps
    // these counters, while the image count and bytes are expected at Statistics' default values.
    ArtworkCache::Statistics expected;
    expected.hits = 1;
    expected.misses = 2;
    expected.fetches = 2;
    expected.failures = 1;
    EXPECT_EQ(f.cache->statistics(), expected);
    EXPECT_FALSE(f.cache->cached(ref("A")));

    // clear() also emptied the negative set, so "missing" is fetched again, making the third call.
    f.load("missing");
    EXPECT_EQ(f.fake->callCount(Op::artwork), 3);
}

TEST(ArtworkCacheTest, TheNegativeSetIsEmptiedWhenFull)
{
    Fixture f;
    f.fake->fail(Op::artwork, MusicBackendError::notFound(MediaID(MediaKind::album, "m")), Times::always);
    for (int i = 0; i <= 400; ++i)
        f.load(QString::number(i));
    // The 401st emptied the set first and is its only member now.
    f.load("400");
    // "400" is answered from the set with no fetch, so the count stays at 401. "0" went when the
    // set was emptied, so it is fetched again below, making 402.
    EXPECT_EQ(f.fake->callCount(Op::artwork), 401);
    f.load("0");
    EXPECT_EQ(f.fake->callCount(Op::artwork), 402);
}

TEST(ArtworkCacheTest, ARequesterThatStopsWaitingLeavesTheFetchRunning)
{
    Fixture f;
    f.add("a");
    f.fake->hold(Op::artwork);
    {
        // The task is destroyed without being awaited; the fetch it started keeps running.
        QCoro::Task<std::optional<Artwork>> abandoned = f.cache->image(ref("a"));
    }
    f.fake->release(Op::artwork);
    // Whether this request joins the still-running fetch or finds the stored image, it makes no
    // second fetch and no second miss.
    TaskProbe<std::optional<Artwork>> later(f.cache->image(ref("a")));
    ASSERT_TRUE(later.finish());
    EXPECT_TRUE(later.value());
    EXPECT_TRUE(f.cache->cached(ref("a")));
    EXPECT_EQ(f.fake->callCount(Op::artwork), 1);
    EXPECT_EQ(f.cache->statistics().misses, 1);
}

TEST(ArtworkCacheTest, ACacheDroppedMidFetchIsFreedAfterIt)
{
    Fixture f;
    f.add("a");
    f.fake->hold(Op::artwork);
    std::weak_ptr<ArtworkCache> weak = f.cache;
    TaskProbe<std::optional<Artwork>> probe(f.cache->image(ref("a")));
    // Drops the test's only strong reference; the in-flight fetch keeps the cache alive until it
    // completes.
    f.cache.reset();
    EXPECT_FALSE(weak.expired());
    f.fake->release(Op::artwork);
    ASSERT_TRUE(probe.finish());
    EXPECT_TRUE(probe.value());
    EXPECT_TRUE(weak.expired());
}

TEST(ArtworkCacheTest, DecodesOrientedAndScaledToTheLongestEdge)
{
    Fixture f;
    // The 1000x500 JPEG with orientation 6 appears rotated as 500x1000, then scales to a longest
    // edge of 200, giving 100x200. The 150x100 image is below 200 and stays as it is. 1000x10
    // scales to 200x2.
    f.fake->library.artwork[ref("rotated")] = jpegWithOrientation(1000, 500, 6);
    f.fake->library.artwork[ref("small")] = png(150, 100);
    f.fake->library.artwork[ref("wide")] = png(1000, 10);
    const std::optional<Artwork> rotated = f.load("rotated");
    ASSERT_TRUE(rotated);
    EXPECT_EQ(QSize(rotated->pixelWidth(), rotated->pixelHeight()), QSize(100, 200));
    EXPECT_EQ(f.load("small")->image.size(), QSize(150, 100));
    EXPECT_EQ(f.load("wide")->image.size(), QSize(200, 2));
}
