// The screenshot cache on a scripted transport (and once over real sockets): memory, disk, the
// shared fetch, the FIFO slots, failures, and the disk budget by date of last use.
#include "FakeMuseumTransport.h"
#include "MuseumFixtures.h"
#include "MuseumPrinting.h"
#include "RewritingTransport.h"

#include "NetworkTestSupport/EventLoop.h"
#include "NetworkTestSupport/FakeHTTPResponder.h"
#include "SkinMuseum/MuseumCacheFolder.h"
#include "SkinMuseum/MuseumError.h"
#include "SkinMuseum/MuseumScreenshotCache.h"
#include "SkinMuseum/URLSessionMuseumTransport.h"
#include "Support/CancellationSource.h"
#include "Support/ManualClock.h"
#include "TestSupport/RunTask.h"
#include "TestSupport/TemporaryFolder.h"

#include <QDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace SkinMuseum;
using NetworkTestSupport::Started;

namespace {

// make builds a cache over the scripted transport with the given disk byte budget, memory image
// count and concurrent fetch slots. It uses user agent "UA" and the fixture's clock, which tests
// move by assigning now.
class ScreenshotCacheFixture : public ::testing::Test {
protected:
    std::unique_ptr<MuseumScreenshotCache> make(qint64 maxDiskBytes = 1 << 20, qint64 maxMemory = 10, qint64 slots = 4)
    {
        return std::make_unique<MuseumScreenshotCache>(directory(), transport, QStringLiteral("UA"), maxDiskBytes, maxMemory,
                                                       slots, [this] { return now; });
    }
    QString directory() const { return folder.filePath(QStringLiteral("Screenshots")); }
    // Where skin i's image is expected on disk: its MD5 plus .png inside Screenshots.
    QString file(int i) const { return folder.filePath(QStringLiteral("Screenshots/") + MuseumFixtures::md5Of(i) + QStringLiteral(".png")); }
    // Lists only .png files, by name, so other files in the folder are left out.
    QStringList pngs() const { return QDir(directory()).entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name); }
    static QUrl shot(int i) { return MuseumFixtures::skin(i).screenshotURL; }
    // 100 bytes of one letter, different for each i, so images can be told apart and two of them
    // fill 200 bytes of disk budget.
    static QByteArray image(int i) { return QByteArray(100, char('A' + i)); }
    // Gives the task's failure as a MuseumError, or nothing if it failed some other way.
    std::optional<MuseumError> museumFailure(const Started<QByteArray>& started) const
    {
        return NetworkTestSupport::failureAs<MuseumError>(started.failure());
    }
    // Answers each request with the image named by its path.
    void answerImages()
    {
        // Matches the URL against the first 100 skins' screenshot addresses; any other URL gets a
        // 404.
        transport.respond = [](const MuseumRequest& request) {
            for (int i = 0; i < 100; ++i)
                if (request.url == shot(i))
                    return FakeMuseumTransport::Outcome(MuseumFixtures::response(200, image(i)));
            return FakeMuseumTransport::Outcome(MuseumFixtures::response(404));
        };
    }

    TestSupport::TemporaryFolder folder;
    FakeMuseumTransport transport;
    QDateTime now = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000, Qt::UTC);
};

using MuseumScreenshots = ScreenshotCacheFixture;

} // namespace

// A file already sits on disk under the upper-case name. Even so, each malformed MD5 (upper case,
// 31 or 33 characters, a path) fails as decoding with no request, so the check comes before both
// disk and network.
TEST_F(MuseumScreenshots, MalformedMD5IsDecodingWithoutRequestOrDiskRead)
{
    folder.write(QStringLiteral("Screenshots/") + MuseumFixtures::md5Of(0xabc1).toUpper() + QStringLiteral(".png"), "on disk");
    auto cache = make();
    const QString md5s[] = {MuseumFixtures::md5Of(0xabc1).toUpper(), MuseumFixtures::md5Of(0xabc1).left(31),
                            MuseumFixtures::md5Of(0xabc1) + QStringLiteral("0"), QStringLiteral("../") + MuseumFixtures::md5Of(0xabc1).mid(3)};
    for (const QString& md5 : md5s) {
        Started<QByteArray> started(cache->screenshot(md5, shot(1)));
        ASSERT_TRUE(started.waitDone());
        EXPECT_EQ(museumFailure(started), std::optional(MuseumError::decoding())) << md5.toStdString();
    }
    EXPECT_TRUE(transport.requests.isEmpty());
}

// A plain http address fails as decoding without a request, but an image already on disk or in
// memory is served whatever its address. An upper-case HTTPS scheme is accepted, and the one
// request carries exactly one header, the user agent.
TEST_F(MuseumScreenshots, PlainHTTPIsRefusedUnlessTheImageIsCached)
{
    answerImages();
    auto cache = make();
    const QUrl plain(QStringLiteral("http://museum.test/a.png"));
    Started<QByteArray> refused(cache->screenshot(MuseumFixtures::md5Of(1), plain));
    ASSERT_TRUE(refused.waitDone());
    EXPECT_EQ(museumFailure(refused), std::optional(MuseumError::decoding()));
    EXPECT_TRUE(transport.requests.isEmpty());

    folder.write(QStringLiteral("Screenshots/") + MuseumFixtures::md5Of(2) + QStringLiteral(".png"), "disk bytes");
    EXPECT_EQ(TestSupport::runTask(cache->screenshot(MuseumFixtures::md5Of(2), plain)), QByteArray("disk bytes"));
    EXPECT_EQ(TestSupport::runTask(cache->screenshot(MuseumFixtures::md5Of(3), QUrl(QStringLiteral("HTTPS://museum.test/shots/") + MuseumFixtures::md5Of(3) + QStringLiteral(".png")))), image(3));
    EXPECT_EQ(TestSupport::runTask(cache->screenshot(MuseumFixtures::md5Of(3), plain)), image(3)); // from memory
    EXPECT_EQ(transport.requests.size(), 1);
    EXPECT_EQ(transport.requests[0].headers, (QList<std::pair<QByteArray, QByteArray>>{{"User-Agent", "UA"}}));
}

// The gated transport holds each reply until releaseOne, so all ten callers join while the single
// fetch is outstanding. A success and a 503 are each handed to every caller.
TEST_F(MuseumScreenshots, TenCallersShareOneRequestAndOneOutcome)
{
    answerImages();
    transport.gated = true;
    auto cache = make();
    std::vector<std::unique_ptr<Started<QByteArray>>> callers;
    for (int i = 0; i < 10; ++i)
        callers.push_back(std::make_unique<Started<QByteArray>>(cache->screenshot(MuseumFixtures::skin(1))));
    // Every caller reads the disk first, on one serial executor, then joins the fetch as its read
    // comes back. A read queued behind theirs comes back last, so once it is answered all ten
    // have joined; released earlier, late callers would fetch again.
    folder.write(QStringLiteral("Screenshots/") + MuseumFixtures::md5Of(4) + QStringLiteral(".png"), "on disk");
    // Skin 4's file is written beforehand, so this call needs no fetch and finishes as soon as its
    // own disk read does.
    Started<QByteArray> behindTheFirstReads(cache->screenshot(MuseumFixtures::skin(4)));
    ASSERT_TRUE(behindTheFirstReads.waitDone());
    // Exactly one held reply means the shared fetch was the only one made.
    ASSERT_TRUE(NetworkTestSupport::spinUntil([&] { return transport.heldCount() == 1; }));
    EXPECT_EQ(transport.requests.size(), 1);
    // The MD5 stays marked in flight until its outcome is delivered, and is cleared after.
    EXPECT_TRUE(cache->isInFlight(MuseumFixtures::md5Of(1)));
    transport.releaseOne();
    for (const auto& caller : callers) {
        ASSERT_TRUE(caller->waitDone());
        EXPECT_EQ(caller->value(), image(1));
    }
    EXPECT_FALSE(cache->isInFlight(MuseumFixtures::md5Of(1)));

    transport.respond = [](const MuseumRequest&) { return FakeMuseumTransport::Outcome(MuseumFixtures::response(503)); };
    std::vector<std::unique_ptr<Started<QByteArray>>> failing;
    for (int i = 0; i < 10; ++i)
        failing.push_back(std::make_unique<Started<QByteArray>>(cache->screenshot(MuseumFixtures::skin(2))));
    // The same wait as above: released earlier, the failure would leave late callers to fetch again.
    folder.write(QStringLiteral("Screenshots/") + MuseumFixtures::md5Of(3) + QStringLiteral(".png"), "on disk");
    Started<QByteArray> behindTheReads(cache->screenshot(MuseumFixtures::skin(3)));
    ASSERT_TRUE(behindTheReads.waitDone());
    ASSERT_TRUE(NetworkTestSupport::spinUntil([&] { return transport.heldCount() == 1; }));
    transport.releaseOne();
    for (const auto& caller : failing) {
        ASSERT_TRUE(caller->waitDone());
        EXPECT_EQ(museumFailure(*caller), std::optional(MuseumError::http(503)));
    }
    // One request per batch: the earlier success is not reused for skin 2, and the 503 is not
    // fetched again for each caller.
    EXPECT_EQ(transport.requests.size(), 2);
    EXPECT_FALSE(cache->isInFlight(MuseumFixtures::md5Of(2)));
}

// With four slots, the first four skins are requested in call order; the fifth goes out only after
// one reply is released, and the sixth after another.
TEST_F(MuseumScreenshots, SlotsServeWaitersInArrivalOrder)
{
    answerImages();
    transport.gated = true;
    auto cache = make(1 << 20, 10, 4);
    std::vector<std::unique_ptr<Started<QByteArray>>> callers;
    // Each caller reaches the slots (its fetch is in flight once its disk read has found nothing)
    // before the next asks: the disk reads end on another thread, so callers asking at once would
    // reach the slots in whatever order the machine's load lets their reads end.
    for (int i = 1; i <= 6; ++i) {
        callers.push_back(std::make_unique<Started<QByteArray>>(cache->screenshot(MuseumFixtures::skin(i))));
        ASSERT_TRUE(NetworkTestSupport::spinUntil([&] { return cache->isInFlight(MuseumFixtures::md5Of(i)); }));
    }
    ASSERT_TRUE(NetworkTestSupport::spinUntil([&] { return transport.requests.size() == 4; }));
    // Waits a while to show that no fifth request slips out while all the slots are held.
    NetworkTestSupport::spinFor(20);
    EXPECT_EQ(transport.requests.size(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(transport.requests[i].url, shot(i + 1));
    transport.releaseOne();
    ASSERT_TRUE(NetworkTestSupport::spinUntil([&] { return transport.requests.size() == 5; }));
    EXPECT_EQ(transport.requests[4].url, shot(5));
    NetworkTestSupport::spinFor(20);
    EXPECT_EQ(transport.requests.size(), 5);
    transport.releaseOne();
    ASSERT_TRUE(NetworkTestSupport::spinUntil([&] { return transport.requests.size() == 6; }));
    EXPECT_EQ(transport.requests[5].url, shot(6));
    // Releases whatever is still held until nothing is left.
    while (transport.releaseOne()) {
    }
    for (int i = 0; i < 6; ++i) {
        ASSERT_TRUE(callers[i]->waitDone());
        EXPECT_EQ(callers[i]->value(), image(i + 1));
    }
}

// A 404, an empty 200, a failed connection and an oversized body map to http(404), decoding,
// offline and decoding. Each call fetches again, and nothing lands on disk or in memory.
TEST_F(MuseumScreenshots, FailuresStoreNothing)
{
    auto cache = make();
    transport.enqueue(MuseumFixtures::response(404, "missing"));
    transport.enqueue(MuseumFixtures::response(200));
    transport.enqueueError(MuseumTransportError(MuseumTransportError::Kind::cannotConnect));
    transport.enqueueError(MuseumTransportError(MuseumTransportError::Kind::bodyTooLarge));
    const MuseumError expected[] = {MuseumError::http(404), MuseumError::decoding(), MuseumError::offline(),
                                    MuseumError::decoding()};
    for (const MuseumError& error : expected) {
        Started<QByteArray> started(cache->screenshot(MuseumFixtures::skin(1)));
        ASSERT_TRUE(started.waitDone());
        EXPECT_EQ(museumFailure(started), std::optional(error));
    }
    EXPECT_TRUE(pngs().isEmpty());
    EXPECT_TRUE(cache->memoryOrder().isEmpty());
    EXPECT_EQ(transport.requests.size(), 4); // a failure is not cached
}

// Memory has room for two. After 1, 2, 1, 3, the repeat of 1 needs no request and 3 pushes out 2,
// the least recently used; memoryOrder lists from least to most recent.
TEST_F(MuseumScreenshots, MemoryKeepsTheMostRecentlyUsed)
{
    answerImages();
    auto cache = make(1 << 20, 2);
    for (int i : {1, 2, 1, 3})
        EXPECT_EQ(TestSupport::runTask(cache->screenshot(MuseumFixtures::skin(i))), image(i));
    EXPECT_EQ(cache->memoryOrder(), (QStringList{MuseumFixtures::md5Of(1), MuseumFixtures::md5Of(3)}));
    EXPECT_EQ(transport.requests.size(), 3);
}

// Disk holds 250 bytes, or two 100-byte images. Image 1 is dated t and image 2 t+10; serving 1 at
// t+20 and t+30 moves its date forward. At t+40, adding 3 would make 300 bytes, so 2, now the
// oldest, is removed.
TEST_F(MuseumScreenshots, ServingRedatesSoTheLeastRecentlyServedGoFirst)
{
    answerImages();
    auto cache = make(250, 1); // two images fit; one in memory
    TestSupport::runTask(cache->screenshot(MuseumFixtures::skin(1)));
    now = now.addSecs(10);
    TestSupport::runTask(cache->screenshot(MuseumFixtures::skin(2)));
    now = now.addSecs(10);
    TestSupport::runTask(cache->screenshot(MuseumFixtures::skin(1))); // from disk: re-dated
    EXPECT_EQ(MuseumCacheFolder::modifiedMillis(file(1)), now.toMSecsSinceEpoch());
    now = now.addSecs(10);
    TestSupport::runTask(cache->screenshot(MuseumFixtures::skin(1))); // from memory: re-dated, queued
    now = now.addSecs(10);
    TestSupport::runTask(cache->screenshot(MuseumFixtures::skin(3)));
    EXPECT_EQ(pngs(), (QStringList{MuseumFixtures::md5Of(1) + QStringLiteral(".png"), MuseumFixtures::md5Of(3) + QStringLiteral(".png")}));
    EXPECT_EQ(transport.requests.size(), 3);
}

// A 50-byte budget cannot hold one image. The image is still returned and kept in memory, but no
// PNG stays on disk, keep.txt is untouched, and the second call needs no request.
TEST_F(MuseumScreenshots, ABudgetBelowOneImageStillAnswersAndRemembers)
{
    answerImages();
    folder.write(QStringLiteral("Screenshots/keep.txt"), QByteArray(1000, 'k'));
    auto cache = make(50);
    EXPECT_EQ(TestSupport::runTask(cache->screenshot(MuseumFixtures::skin(1))), image(1));
    EXPECT_TRUE(pngs().isEmpty());
    EXPECT_TRUE(QFile::exists(folder.filePath(QStringLiteral("Screenshots/keep.txt"))));
    EXPECT_EQ(cache->memoryOrder(), QStringList{MuseumFixtures::md5Of(1)});
    EXPECT_EQ(TestSupport::runTask(cache->screenshot(MuseumFixtures::skin(1))), image(1));
    EXPECT_EQ(transport.requests.size(), 1);
}

// A matching file already in the folder is served and loaded into memory without a request.
// fileURL gives its path, and nothing for "x".
TEST_F(MuseumScreenshots, AFileFromAnEarlierRunIsServedWithoutARequest)
{
    folder.write(QStringLiteral("Screenshots/") + MuseumFixtures::md5Of(4) + QStringLiteral(".png"), "earlier");
    auto cache = make();
    EXPECT_EQ(TestSupport::runTask(cache->screenshot(MuseumFixtures::skin(4))), QByteArray("earlier"));
    EXPECT_EQ(cache->memoryOrder(), QStringList{MuseumFixtures::md5Of(4)});
    EXPECT_TRUE(transport.requests.isEmpty());
    EXPECT_EQ(cache->fileURL(MuseumFixtures::md5Of(4)), file(4));
    EXPECT_EQ(cache->fileURL(QStringLiteral("x")), std::nullopt);
}

// The first caller's cancellation ends only its own wait. The fetch keeps running for the second
// caller, whose image arrives and is written to disk after a single request.
TEST_F(MuseumScreenshots, ACancelledFirstCallerDoesNotStopTheFetch)
{
    answerImages();
    transport.gated = true;
    auto cache = make();
    Support::CancellationSource source;
    Started<QByteArray> first(cache->screenshot(MuseumFixtures::skin(1), source.token()));
    ASSERT_TRUE(NetworkTestSupport::spinUntil([&] { return transport.heldCount() == 1; }));
    Started<QByteArray> second(cache->screenshot(MuseumFixtures::skin(1)));
    source.cancel();
    ASSERT_TRUE(first.waitDone());
    EXPECT_TRUE(NetworkTestSupport::isCancellation(first.failure()));
    transport.releaseOne();
    ASSERT_TRUE(second.waitDone());
    EXPECT_EQ(second.value(), image(1));
    EXPECT_EQ(pngs(), QStringList{MuseumFixtures::md5Of(1) + QStringLiteral(".png")});
    EXPECT_EQ(transport.requests.size(), 1);
}

// Goes through URLSessionMuseumTransport to a local responder whose base URL the rewriting
// transport is given. The cache has a 4 MiB disk budget and no clock argument.
TEST(MuseumScreenshotsOverSockets, FetchesThroughTheRealTransportAndCapsTheImage)
{
    TestSupport::TemporaryFolder folder;
    NetworkTestSupport::FakeHTTPResponder responder;
    Support::ManualClock clock;
    URLSessionMuseumTransport real(clock, clock);
    RewritingTransport transport(real, responder.baseURL());
    MuseumScreenshotCache cache(folder.path(), transport, QStringLiteral("UA"), 1 << 22, 10, 4);
    const MuseumSkin small = MuseumFixtures::skin(1);
    const MuseumSkin big = MuseumFixtures::skin(2);
    responder.enqueue(small.screenshotURL.path().toUtf8(), NetworkTestSupport::FakeHTTPResponder::json("png bytes"));
    // One byte over maxImageBytes: that fetch fails as decoding and leaves no file, while the
    // small image is saved.
    responder.enqueue(big.screenshotURL.path().toUtf8(),
                      NetworkTestSupport::FakeHTTPResponder::json(QByteArray(MuseumScreenshotCache::maxImageBytes + 1, 'p')));
    EXPECT_EQ(TestSupport::runTask(cache.screenshot(small)), QByteArray("png bytes"));
    // The user agent given to the cache reaches the real request.
    EXPECT_EQ(responder.requests[0].headers.value("user-agent"), QByteArray("UA"));
    Started<QByteArray> over(cache.screenshot(big));
    ASSERT_TRUE(over.waitDone());
    EXPECT_EQ(NetworkTestSupport::failureAs<MuseumError>(over.failure()), std::optional(MuseumError::decoding()));
    EXPECT_FALSE(QFile::exists(*cache.fileURL(big.md5)));
    EXPECT_TRUE(QFile::exists(*cache.fileURL(small.md5)));
}
