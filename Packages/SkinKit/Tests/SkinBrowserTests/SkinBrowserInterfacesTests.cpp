// The read interfaces: the store's adapter over a real index file, the thumbnail provider's
// default, the model's thumbnail request; and the small value types (phase, filter, messages).
#include "SkinBrowserModelFixture.h"

#include "SkinBrowser/FailureMessage.h"
#include "SkinBrowser/SkinBrowserPhase.h"
#include "SkinBrowser/SkinIndexStoreReader.h"
#include "SkinBrowser/SkinStatusFilter.h"
#include "SkinBrowser/TrashError.h"

#include "SkinLibrary/SkinIndexStore.h"
#include "SkinLibrary/SkinLibraryError.h"
#include "SkinLibraryTestSupport/IndexFixtures.h"

#include "Support/CancellationSource.h"
#include "Support/CancelledError.h"
#include "Support/UserFacingError.h"

#include "TestSupport/TemporaryFolder.h"

#include <stdexcept>

using SkinBrowser::SkinBrowserPhase;
using SkinBrowser::SkinStatusFilter;
using SkinLibrary::SkinIndexStore;
using SkinLibrary::SkinStatus;
using SkinLibraryTestSupport::FixtureSkin;
using SkinLibraryTestSupport::IndexFixtures;

namespace {

// Implements only thumbnail().
class SkinBrowserThumbnailOnly final : public SkinBrowser::SkinThumbnailProviding {
public:
    QCoro::Task<std::optional<QImage>> thumbnail(SkinLibrary::SkinRecord, QString, Support::CancellationToken) override
    {
        co_return std::nullopt;
    }
};

} // namespace

// SkinBrowserThumbnailOnly does not override remove(), so this call reaches the
// SkinThumbnailProviding default. The task it returns is already ready, so a caller awaiting
// removal on such a provider never waits.
TEST(SkinBrowserInterfaces, RemoveOfAProviderWithOnlyThumbnailReturnsAtOnce)
{
    SkinBrowserThumbnailOnly provider;
    auto removing = provider.remove(QStringLiteral("abc"));
    EXPECT_TRUE(removing.isReady());
}

// The store here is a real SQLite index in a fresh temporary folder, filled with three skins. Beta
// is partial and has two files, so removing its files shows both outcomes of removeFile.
TEST(SkinBrowserInterfaces, StoreReaderAnswersAsTheStoreDoes)
{
    TestSupport::TemporaryFolder temporary;
    auto store = std::make_shared<SkinIndexStore>(temporary.filePath(QStringLiteral("index.sqlite")));
    // The returned hashes follow the fixture order, so hashes.at(1) is Beta's.
    const QStringList hashes = IndexFixtures::fill(
        *store, {FixtureSkin{QStringLiteral("Alpha"), SkinStatus::ok, {}, std::nullopt, {QStringLiteral("alpha.wsz")}, std::nullopt},
                 FixtureSkin{QStringLiteral("Beta"), SkinStatus::partial, {QStringLiteral("w")}, std::nullopt,
                             {QStringLiteral("b1.wsz"), QStringLiteral("b2.wsz")}, std::nullopt},
                 FixtureSkin{QStringLiteral("Gamma"), SkinStatus::failed, {}, std::nullopt, {QStringLiteral("g.wsz")}, std::nullopt}});
    // The expected answers come from the store itself before the reader exists. The test therefore
    // checks that the adapter passes answers through unchanged, not that it matches fixed numbers.
    const SkinLibrary::SkinIndexCounts expectedCounts = store->counts();
    const std::optional<SkinLibrary::SkinRecord> beta = store->skinWithHash(hashes.at(1));
    ASSERT_TRUE(beta);

    SkinBrowser::SkinIndexStoreReader reader(store);
    EXPECT_EQ(TestSupport::runTask(reader.counts()), expectedCounts);
    EXPECT_EQ(TestSupport::runTask(reader.skinWithHash(hashes.at(1))), beta);
    // A well-formed hash that no fixture skin has yields no record rather than an error.
    EXPECT_EQ(TestSupport::runTask(reader.skinWithHash(QString(64, QLatin1Char('0')))), std::nullopt);

    SkinLibrary::SkinQuery all;
    // The all filter maps to every status, as StatusFilterCases checks. A limit of 10 exceeds the
    // three skins, so one call lists them all.
    all.statuses = SkinBrowser::statuses(SkinStatusFilter::all);
    all.limit = 10;
    const QList<SkinLibrary::SkinRecord> listed = TestSupport::runTask(reader.skinsMatching(all));
    ASSERT_EQ(listed.size(), 3);
    // Beta comes back second, between Alpha and Gamma, and equals the record the store returned
    // directly.
    EXPECT_EQ(listed.at(1), *beta);
    EXPECT_EQ(TestSupport::runTask(reader.countMatching(all)), 3);

    // Beta keeps a file: no hash; its last file takes the skin: its hash. Alpha's only file too.
    EXPECT_EQ(TestSupport::runTask(reader.removeFile(QStringLiteral("b1.wsz"))), std::nullopt);
    // Once b1 is gone, removing b2 leaves Beta with no files, so the store drops the skin and
    // answers its hash. The later lookup returning nothing and the count of 2 confirm the drop.
    EXPECT_EQ(TestSupport::runTask(reader.removeFile(QStringLiteral("b2.wsz"))), hashes.at(1));
    // An unknown file name answers no hash rather than throwing.
    EXPECT_EQ(TestSupport::runTask(reader.removeFile(QStringLiteral("missing.wsz"))), std::nullopt);
    EXPECT_EQ(TestSupport::runTask(reader.skinWithHash(hashes.at(1))), std::nullopt);
    EXPECT_EQ(TestSupport::runTask(reader.counts()).skins, 2);
}

TEST(SkinBrowserInterfaces, StoreReaderPassesTheStoresErrorUnchanged)
{
    TestSupport::TemporaryFolder temporary;
    auto store = std::make_shared<SkinIndexStore>(temporary.filePath(QStringLiteral("index.sqlite")));
    // Dropping the files table inside perform() makes any later query that needs it fail. The
    // closure returns 0 only so that perform has a value to yield.
    auto dropping = store->perform([](SkinIndexStore& s) { s.database().execute(QStringLiteral("DROP TABLE files")); return 0; });
    TestSupport::runTask(std::move(dropping));
    SkinBrowser::SkinIndexStoreReader reader(store);
    // The failure reaches the caller as the store's own SkinLibraryError type, not wrapped in
    // another error.
    EXPECT_THROW(TestSupport::runTask(reader.counts()), SkinLibrary::SkinLibraryError);
}

TEST_F(SkinBrowserModelFixture, ThumbnailHandsTheProviderTheRecordItsPathAndTheToken)
{
    makeModel();
    // The fake provider answers every request with this 4×3 image.
    thumbnails->image = QImage(4, 3, QImage::Format_ARGB32_Premultiplied);
    const auto record = SkinBrowserTestSupport::FakeSkinIndexReading::record(7, QStringLiteral("Seven"), SkinStatus::ok,
                                                                             QStringLiteral("sub/seven.wsz"));
    Support::CancellationSource source;
    const std::optional<QImage> image = TestSupport::runTask(model->thumbnail(record, source.token()));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), QSize(4, 3));
    ASSERT_EQ(thumbnails->requests().size(), 1);
    EXPECT_EQ(thumbnails->requests().at(0).record, record);
    // The model joins the folder "/skins/library" with the record's relative file "sub/seven.wsz"
    // before asking the provider.
    EXPECT_EQ(thumbnails->requests().at(0).path, QStringLiteral("/skins/library/sub/seven.wsz"));
    EXPECT_FALSE(thumbnails->requests().at(0).token.isCancelled());
    // Cancelling the source after the call still shows on the recorded token. So the model hands
    // on the caller's token rather than making a new one.
    source.cancel();
    EXPECT_TRUE(thumbnails->requests().at(0).token.isCancelled());

    // With no folder, the model answers no image without asking the provider, so the request count
    // stays at 1.
    folder.reset();
    EXPECT_EQ(TestSupport::runTask(model->thumbnail(record)), std::nullopt);
    EXPECT_EQ(thumbnails->requests().size(), 1);
}

TEST(SkinBrowserValues, StatusFilterCases)
{
    // The allCases order all, ok, partial, failed is fixed: the loop pairs each case with the raw
    // value and title at the same index.
    ASSERT_EQ(Support::allCases<SkinStatusFilter>.size(), 4u);
    const QStringList raw{QStringLiteral("all"), QStringLiteral("ok"), QStringLiteral("partial"), QStringLiteral("failed")};
    const QStringList titles{QStringLiteral("All"), QStringLiteral("OK"), QStringLiteral("Partial"), QStringLiteral("Failed")};
    for (qsizetype i = 0; i < 4; ++i) {
        const SkinStatusFilter filter = Support::allCases<SkinStatusFilter>[static_cast<size_t>(i)];
        EXPECT_EQ(SkinBrowser::rawValue(filter), raw.at(i));
        EXPECT_EQ(SkinBrowser::title(filter), titles.at(i));
        // fromRawValue must round-trip rawValue for every case.
        EXPECT_EQ(Support::fromRawValue<SkinStatusFilter>(raw.at(i)), filter);
    }
    // Parsing is exact: a different case or a leading space gives no filter.
    EXPECT_EQ(Support::fromRawValue<SkinStatusFilter>(u"All"), std::nullopt);
    EXPECT_EQ(Support::fromRawValue<SkinStatusFilter>(u" ok"), std::nullopt);
    EXPECT_EQ(SkinBrowser::statuses(SkinStatusFilter::all),
              (QSet<SkinStatus>{SkinStatus::ok, SkinStatus::partial, SkinStatus::failed}));
    EXPECT_EQ(SkinBrowser::statuses(SkinStatusFilter::partial), QSet<SkinStatus>{SkinStatus::partial});
}

TEST(SkinBrowserValues, PhaseEqualityCountsTheMessage)
{
    // Two failed phases are equal only when their messages match, and equal phases hash equally,
    // so phases can be compared and used as hash keys.
    EXPECT_EQ(SkinBrowserPhase::failed(QStringLiteral("a")), SkinBrowserPhase::failed(QStringLiteral("a")));
    EXPECT_NE(SkinBrowserPhase::failed(QStringLiteral("a")), SkinBrowserPhase::failed(QStringLiteral("b")));
    EXPECT_NE(SkinBrowserPhase::idle(), SkinBrowserPhase::needsFolder());
    EXPECT_EQ(qHash(SkinBrowserPhase::failed(QStringLiteral("a"))), qHash(SkinBrowserPhase::failed(QStringLiteral("a"))));
}

TEST(SkinBrowserValues, FailureMessages)
{
    using SkinBrowser::failureMessage;
    // Each error kind maps to its own text: PlainError gives its text, SkinLibraryError its
    // description(), and TrashError its message.
    EXPECT_EQ(failureMessage(std::make_exception_ptr(Support::PlainError(QStringLiteral("boom")))), QStringLiteral("boom"));
    EXPECT_EQ(failureMessage(std::make_exception_ptr(SkinLibrary::SkinLibraryError::sqlite(5, QStringLiteral("busy")))),
              SkinLibrary::SkinLibraryError::sqlite(5, QStringLiteral("busy")).description());
    EXPECT_EQ(failureMessage(std::make_exception_ptr(SkinBrowser::TrashError::failed(QStringLiteral("denied")))),
              QStringLiteral("denied"));
    // what() is read as UTF-8, so the two bytes of é become one character.
    EXPECT_EQ(failureMessage(std::make_exception_ptr(std::runtime_error("plain \xc3\xa9"))), QStringLiteral("plain \u00e9"));
    // A thrown value that is not a known error type gets the generic sentence.
    EXPECT_EQ(failureMessage(std::make_exception_ptr(42)), QStringLiteral("An unknown error occurred."));
    // Cancellation gives no message at all, so callers can show nothing for it.
    EXPECT_EQ(failureMessage(std::make_exception_ptr(Support::CancelledError())), std::nullopt);
}
