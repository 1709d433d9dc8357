// Museum downloads on a scripted transport and over real sockets: refusals before any file, the
// streaming size cap, checksums, the index lookup, unique names that never replace a file, and
// the staging folder left clean.
#include "FakeMuseumTransport.h"
#include "MuseumFixtures.h"
#include "MuseumPrinting.h"
#include "RewritingTransport.h"

#include "NetworkTestSupport/EventLoop.h"
#include "NetworkTestSupport/FakeHTTPResponder.h"
#include "SkinMuseum/MuseumCacheFolder.h"
#include "SkinMuseum/MuseumDownloader.h"
#include "SkinMuseum/MuseumError.h"
#include "SkinMuseum/URLSessionMuseumTransport.h"
#include "Support/ManualClock.h"
#include "TestSupport/RunTask.h"
#include "TestSupport/TemporaryFolder.h"

#include <QCryptographicHash>
#include <QDir>

#include <gtest/gtest.h>

#include <cerrno>

using namespace SkinMuseum;
using NetworkTestSupport::Started;

namespace {

// Builds a record whose MD5 matches body and whose https URL ends in that MD5, so the checksum
// passes unless the transport returns other bytes.
MuseumSkin downloadSkin(const QByteArray& body, const QString& filename = QStringLiteral("Name.wsz"))
{
    MuseumSkin skin = MuseumFixtures::skin(7);
    skin.md5 = QString::fromLatin1(QCryptographicHash::hash(body, QCryptographicHash::Md5).toHex());
    skin.filename = filename;
    skin.downloadURL = QUrl(QStringLiteral("https://museum.test/skins/") + skin.md5 + QStringLiteral(".wsz"));
    return skin;
}

// Hex SHA-256 of the body, the key the existing-file lookup is expected to be asked with.
QString downloadSHA256(const QByteArray& body)
{
    return QString::fromLatin1(QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex());
}

// A lookup that never knows the content, so a download goes on to add a file unless the Museum
// folder already holds it.
MuseumDownloading::ExistingLookup downloadKnowsNothing()
{
    return [](QString) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
}

// The downloader gets the Skins folder as its root. Finished files land in Skins/Museum, and
// partial ones are staged in Skins/Museum/.partial.
class DownloaderFixture : public ::testing::Test {
protected:
    QString museum() const { return folder.filePath(QStringLiteral("Skins/Museum")); }
    QString skins() const { return folder.filePath(QStringLiteral("Skins")); }
    // Hidden files are listed too, so dot-named leftovers are not missed.
    QStringList museumFiles() const { return QDir(museum()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }
    QStringList stagingFiles() const
    {
        return QDir(museum() + QStringLiteral("/.partial")).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    QByteArray read(const QString& name) const { return folder.read(QStringLiteral("Skins/Museum/") + name); }

    // Starts a download without waiting, so a test can check whether it ended at once or hold it
    // at the transport.
    Started<MuseumDownloadResult> start(const MuseumSkin& skin,
                                        MuseumDownloading::ExistingLookup existing = downloadKnowsNothing())
    {
        return Started<MuseumDownloadResult>(downloader.download(skin, skins(), std::move(existing)));
    }
    MuseumDownloadResult run(const MuseumSkin& skin, MuseumDownloading::ExistingLookup existing = downloadKnowsNothing())
    {
        return TestSupport::runTask(downloader.download(skin, skins(), std::move(existing)));
    }
    // Waits for the download to end and returns its failure as a MuseumError.
    std::optional<MuseumError> failure(const MuseumSkin& skin,
                                       MuseumDownloading::ExistingLookup existing = downloadKnowsNothing())
    {
        Started<MuseumDownloadResult> started = start(skin, std::move(existing));
        EXPECT_TRUE(started.waitDone());
        return NetworkTestSupport::failureAs<MuseumError>(started.failure());
    }

    TestSupport::TemporaryFolder folder;
    FakeMuseumTransport transport;
    // Cap of 1000 bytes and user agent "UA", both checked against the recorded request below.
    MuseumDownloader downloader{transport, 1000, QStringLiteral("UA")};
};

using MuseumDownloads = DownloaderFixture;

} // namespace

// An http URL and an upper-case MD5 are both refused with decoding() synchronously. No request is
// sent and not even the Skins folder is created.
TEST_F(MuseumDownloads, AnUnacceptableRecordCreatesNothing)
{
    MuseumSkin plain = downloadSkin("abc");
    plain.downloadURL = QUrl(QStringLiteral("http://museum.test/a.wsz"));
    MuseumSkin upper = downloadSkin("abc");
    upper.md5 = upper.md5.toUpper();
    for (const MuseumSkin& skin : {plain, upper}) {
        Started<MuseumDownloadResult> started = start(skin);
        EXPECT_TRUE(started.done()); // refused before any wait
        EXPECT_EQ(NetworkTestSupport::failureAs<MuseumError>(started.failure()), std::optional(MuseumError::decoding()));
    }
    EXPECT_FALSE(QDir(skins()).exists());
    EXPECT_TRUE(transport.requests.isEmpty());
}

// The five scripted outcomes are used in order, one per failure() call. 404 gives http(404),
// cannotConnect gives offline(), bodyTooLarge gives tooLarge(), other bytes give
// checksumMismatch(), and 1001 bytes, one over the cap of 1000, give tooLarge() even though the
// transport delivered them.
TEST_F(MuseumDownloads, FailuresLeaveNoFileAndAnEmptyStagingFolder)
{
    const QByteArray body = "skin bytes";
    transport.enqueue(MuseumFixtures::response(404));
    transport.enqueueError(MuseumTransportError(MuseumTransportError::Kind::cannotConnect));
    transport.enqueueError(MuseumTransportError(MuseumTransportError::Kind::bodyTooLarge));
    transport.enqueue(MuseumFixtures::response(200, "other bytes"));
    transport.enqueue(MuseumFixtures::response(200, QByteArray(1001, 'x')));
    const MuseumError expected[] = {MuseumError::http(404), MuseumError::offline(), MuseumError::tooLarge(),
                                    MuseumError::checksumMismatch(), MuseumError::tooLarge()};
    for (const MuseumError& error : expected) {
        EXPECT_EQ(failure(downloadSkin(body)), std::optional(error));
        // After every failure, neither the Museum folder nor staging holds a file.
        EXPECT_TRUE(museumFiles().isEmpty());
        EXPECT_TRUE(stagingFiles().isEmpty());
    }
    // The request carries the cap as maxBodyBytes, a 30 s idle timeout, a 5 min deadline and
    // User-Agent as its only header.
    ASSERT_EQ(transport.requests.size(), 5);
    EXPECT_EQ(transport.requests[0].url, downloadSkin(body).downloadURL);
    EXPECT_EQ(transport.requests[0].maxBodyBytes, 1000);
    EXPECT_EQ(transport.requests[0].idleTimeout, std::chrono::seconds(30));
    EXPECT_EQ(transport.requests[0].deadline, std::optional<std::chrono::milliseconds>(std::chrono::minutes(5)));
    EXPECT_EQ(transport.requests[0].headers, (QList<std::pair<QByteArray, QByteArray>>{{"User-Agent", "UA"}}));
}

// A lookup error comes back as the same PlainError, not wrapped, and the staged download is
// removed.
TEST_F(MuseumDownloads, AnErrorOfTheLookupComesBackUnchanged)
{
    const QByteArray body = "skin bytes";
    transport.enqueue(MuseumFixtures::response(200, body));
    Started<MuseumDownloadResult> started = start(downloadSkin(body), [](QString) -> QCoro::Task<std::optional<QString>> {
        throw Support::PlainError(QStringLiteral("index gone"));
        // The co_return makes the lambda a coroutine, so the throw happens inside the awaited task
        // rather than when the lookup is called.
        co_return std::nullopt;
    });
    ASSERT_TRUE(started.waitDone());
    EXPECT_EQ(NetworkTestSupport::failureAs<Support::PlainError>(started.failure())->description(), QStringLiteral("index gone"));
    EXPECT_TRUE(museumFiles().isEmpty());
    EXPECT_TRUE(stagingFiles().isEmpty());
}

TEST_F(MuseumDownloads, AKnownContentIsAlreadyHadWhenItsFileExists)
{
    const QByteArray body = "skin bytes";
    const QString elsewhere = folder.write(QStringLiteral("Skins/Elsewhere.wsz"), body);
    QString asked;
    // knows(path) builds a lookup that records the SHA-256 it was asked for and always answers
    // with path.
    auto knows = [&asked](QString path) {
        return [&asked, path](QString sha256) -> QCoro::Task<std::optional<QString>> {
            asked = sha256;
            co_return path;
        };
    };
    transport.enqueue(MuseumFixtures::response(200, body));
    // When the lookup's path exists, the result is alreadyHad(path) and nothing is added to the
    // Museum folder.
    EXPECT_EQ(run(downloadSkin(body), knows(elsewhere)), MuseumDownloadResult::alreadyHad(elsewhere));
    EXPECT_EQ(asked, downloadSHA256(body));
    EXPECT_TRUE(museumFiles().isEmpty());

    transport.enqueue(MuseumFixtures::response(200, body));
    // When the lookup names a file that no longer exists, its answer is ignored and the skin is
    // added as Name.wsz.
    EXPECT_EQ(run(downloadSkin(body), knows(folder.filePath(QStringLiteral("Skins/Gone.wsz")))),
              MuseumDownloadResult::added(museum() + QStringLiteral("/Name.wsz")));
    EXPECT_EQ(read(QStringLiteral("Name.wsz")), body);
    EXPECT_TRUE(stagingFiles().isEmpty());
}

TEST_F(MuseumDownloads, SameSkinTwiceThenOtherSkinsOfThatName)
{
    // The reply body is the URL's file name, so each skin's content is its own name and its MD5
    // matches.
    transport.respond = [](const MuseumRequest& request) {
        return FakeMuseumTransport::Outcome(MuseumFixtures::response(200, request.url.fileName().toUtf8()));
    };
    auto skinOf = [](const QByteArray& body) {
        MuseumSkin skin = downloadSkin(body);
        skin.downloadURL = QUrl(QStringLiteral("https://museum.test/") + QString::fromUtf8(body));
        return skin;
    };
    const QString name = museum() + QStringLiteral("/Name.wsz");
    // A second "one" is found as already present at Name.wsz even though the lookup knows nothing.
    // Different content under the same name gets -2, then -3, and never replaces a file.
    EXPECT_EQ(run(skinOf("one")), MuseumDownloadResult::added(name));
    EXPECT_EQ(run(skinOf("one")), MuseumDownloadResult::alreadyHad(name));
    EXPECT_EQ(run(skinOf("two")), MuseumDownloadResult::added(museum() + QStringLiteral("/Name-2.wsz")));
    EXPECT_EQ(run(skinOf("six")), MuseumDownloadResult::added(museum() + QStringLiteral("/Name-3.wsz")));
    EXPECT_EQ(run(skinOf("two")), MuseumDownloadResult::alreadyHad(museum() + QStringLiteral("/Name-2.wsz")));
    // With name ordering, "Name-2" and "Name-3" sort before "Name.wsz" because '-' comes before
    // '.'.
    EXPECT_EQ(museumFiles(), (QStringList{QStringLiteral("Name-2.wsz"), QStringLiteral("Name-3.wsz"), QStringLiteral("Name.wsz")}));
    EXPECT_EQ(read(QStringLiteral("Name.wsz")), QByteArray("one"));
    EXPECT_EQ(read(QStringLiteral("Name-2.wsz")), QByteArray("two"));
    EXPECT_EQ(read(QStringLiteral("Name-3.wsz")), QByteArray("six"));
    EXPECT_TRUE(stagingFiles().isEmpty());
}

TEST_F(MuseumDownloads, TwoRacingDownloadsOfOneNameKeepBothFiles)
{
    // Gating holds both requests until released, so both downloads reach the same free name before
    // either finishes.
    transport.gated = true;
    transport.respond = [](const MuseumRequest& request) {
        return FakeMuseumTransport::Outcome(MuseumFixtures::response(200, request.url.fileName().toUtf8()));
    };
    auto skinOf = [](const QByteArray& body) {
        MuseumSkin skin = downloadSkin(body);
        skin.downloadURL = QUrl(QStringLiteral("https://museum.test/") + QString::fromUtf8(body));
        return skin;
    };
    Started<MuseumDownloadResult> first = start(skinOf("first"));
    Started<MuseumDownloadResult> second = start(skinOf("second"));
    ASSERT_TRUE(NetworkTestSupport::spinUntil([&] { return transport.heldCount() == 2; }));
    transport.releaseOne();
    transport.releaseOne();
    ASSERT_TRUE(first.waitDone());
    ASSERT_TRUE(second.waitDone());
    // Either download may take either name, so only the set of paths is checked.
    const QStringList paths{first.value().path(), second.value().path()};
    EXPECT_TRUE(paths.contains(museum() + QStringLiteral("/Name.wsz")));
    EXPECT_TRUE(paths.contains(museum() + QStringLiteral("/Name-2.wsz")));
    // mid strips the folder path and its slash to get the relative path folder.read expects.
    EXPECT_EQ(folder.read(first.value().path().mid(folder.path().size() + 1)), QByteArray("first"));
    EXPECT_EQ(folder.read(second.value().path().mid(folder.path().size() + 1)), QByteArray("second"));
}

// moveWithoutReplacing returns an errno value. EEXIST leaves both source and target untouched; 0
// means the source was moved and is gone.
TEST(MuseumDownloadMove, NeverReplacesAnExistingFile)
{
    TestSupport::TemporaryFolder folder;
    const QString from = folder.write(QStringLiteral("staged.wsz"), "new");
    const QString to = folder.write(QStringLiteral("Name.wsz"), "old");
    EXPECT_EQ(MuseumDownloader::moveWithoutReplacing(from, to), EEXIST);
    EXPECT_EQ(folder.read(QStringLiteral("staged.wsz")), QByteArray("new"));
    EXPECT_EQ(folder.read(QStringLiteral("Name.wsz")), QByteArray("old"));
    EXPECT_EQ(MuseumDownloader::moveWithoutReplacing(from, folder.filePath(QStringLiteral("Free.wsz"))), 0);
    EXPECT_FALSE(QFile::exists(from));
    EXPECT_EQ(folder.read(QStringLiteral("Free.wsz")), QByteArray("new"));
}

// A download sweeps staging: a leftover modified two hours ago is removed, one from 60 s ago is
// kept.
TEST_F(MuseumDownloads, StagingLeftoversOlderThanAnHourAreSwept)
{
    const QString old = folder.write(QStringLiteral("Skins/Museum/.partial/OLD.wsz"), "old");
    const QString recent = folder.write(QStringLiteral("Skins/Museum/.partial/RECENT.wsz"), "recent");
    const QDateTime now = QDateTime::currentDateTimeUtc();
    ASSERT_TRUE(MuseumCacheFolder::setModified(old, now.addSecs(-2 * 3600)));
    ASSERT_TRUE(MuseumCacheFolder::setModified(recent, now.addSecs(-60)));
    const QByteArray body = "skin bytes";
    transport.enqueue(MuseumFixtures::response(200, body));
    run(downloadSkin(body));
    EXPECT_EQ(stagingFiles(), QStringList{QStringLiteral("RECENT.wsz")});
}

// A filename such as "../../.." is not used; the file is named by its MD5 plus .wsz inside the
// Museum folder.
TEST_F(MuseumDownloads, OdderNamesLandInsideTheMuseumFolder)
{
    const QByteArray body = "skin bytes";
    transport.enqueue(MuseumFixtures::response(200, body));
    const MuseumDownloadResult result = run(downloadSkin(body, QStringLiteral("../../..")));
    EXPECT_EQ(result, MuseumDownloadResult::added(museum() + QStringLiteral("/") + downloadSkin(body).md5 + QStringLiteral(".wsz")));
}

// Runs the real transport against a local responder, which serves each reply under the skin URL's
// path, with a cap of 4096 and no user agent.
TEST(MuseumDownloadsOverSockets, TheCapStopsTheTransferAndExactlyTheCapPasses)
{
    TestSupport::TemporaryFolder folder;
    NetworkTestSupport::FakeHTTPResponder responder;
    Support::ManualClock clock;
    URLSessionMuseumTransport real(clock, clock);
    RewritingTransport transport(real, responder.baseURL());
    constexpr qint64 cap = 4096;
    MuseumDownloader downloader(transport, cap, std::nullopt);
    const QString skins = folder.filePath(QStringLiteral("Skins"));
    using Response = NetworkTestSupport::FakeHTTPResponder::Response;

    // A body of exactly the cap is accepted.
    const QByteArray exact(cap, 'e');
    const MuseumSkin exactSkin = downloadSkin(exact, QStringLiteral("Exact.wsz"));
    responder.enqueue(exactSkin.downloadURL.path().toUtf8(), NetworkTestSupport::FakeHTTPResponder::json(exact));
    EXPECT_EQ(TestSupport::runTask(downloader.download(exactSkin, skins, downloadKnowsNothing())),
              MuseumDownloadResult::added(skins + QStringLiteral("/Museum/Exact.wsz")));

    const QByteArray over(cap + 1, 'o');
    const MuseumSkin declaredSkin = downloadSkin(over, QStringLiteral("Declared.wsz"));
    Response declared;
    declared.body = over.left(10);
    // A declared length of 4097 is refused from the headers alone, before the rest of the body
    // would arrive.
    declared.declaredLength = cap + 1; // the rest never comes: refused at the headers
    responder.enqueue(declaredSkin.downloadURL.path().toUtf8(), declared);
    Started<MuseumDownloadResult> atHeaders(downloader.download(declaredSkin, skins, downloadKnowsNothing()));
    ASSERT_TRUE(atHeaders.waitDone());
    EXPECT_EQ(NetworkTestSupport::failureAs<MuseumError>(atHeaders.failure()), std::optional(MuseumError::tooLarge()));

    const MuseumSkin chunkedSkin = downloadSkin(over, QStringLiteral("Chunked.wsz"));
    Response chunked;
    // Without a declared length, the 4096 + 1 streamed bytes already exceed the cap, so the held 1
    // MiB chunk is never needed.
    chunked.chunks = {over.left(cap), over.mid(cap), QByteArray(1 << 20, 'r')};
    chunked.chunksSent = 2; // held after cap + 1 bytes
    responder.enqueue(chunkedSkin.downloadURL.path().toUtf8(), chunked);
    Started<MuseumDownloadResult> streamed(downloader.download(chunkedSkin, skins, downloadKnowsNothing()));
    ASSERT_TRUE(streamed.waitDone());
    EXPECT_EQ(NetworkTestSupport::failureAs<MuseumError>(streamed.failure()), std::optional(MuseumError::tooLarge()));

    // Only the accepted file remains, and neither refusal leaves anything in staging.
    EXPECT_EQ(QDir(skins + QStringLiteral("/Museum")).entryList(QDir::Files), QStringList{QStringLiteral("Exact.wsz")});
    EXPECT_TRUE(QDir(skins + QStringLiteral("/Museum/.partial")).entryList(QDir::Files | QDir::Hidden).isEmpty());

    // Its path was never enqueued with the responder, so the request gets a 404.
    const MuseumSkin missing = downloadSkin("x", QStringLiteral("Missing.wsz"));
    Started<MuseumDownloadResult> notFound(downloader.download(missing, skins, downloadKnowsNothing()));
    ASSERT_TRUE(notFound.waitDone());
    EXPECT_EQ(NetworkTestSupport::failureAs<MuseumError>(notFound.failure()), std::optional(MuseumError::http(404)));
}
