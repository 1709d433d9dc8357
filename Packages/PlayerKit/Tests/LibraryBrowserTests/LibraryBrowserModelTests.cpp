// The library browser model's construction, connection, sections, appear/disappear, refresh and
// failure report rule.
#include "LibraryBrowserModelFixture.h"

#include "LibraryBrowser/DiscoverModel.h"
#include "LibraryBrowser/FavoritesModel.h"
#include "LibraryBrowser/LibrarySection.h"
#include "Support/CancelledError.h"
#include "TestSupport/LogCapture.h"

#include <QSignalSpy>

#include <stdexcept>

using namespace LibraryBrowser;
using namespace LibraryBrowserModelTesting;
using MusicBackendKit::BackendCapabilities;
using MusicBackendKit::MediaKind;
using MusicBackendKit::MusicBackendError;

namespace {

// Fixture used unchanged for the general model tests.
class LibraryBrowserModelTest : public LibraryBrowserModelFixture {};

} // namespace

TEST(LibrarySectionTest, RawValuesRoundTripAndUnknownTextsGiveNothing)
{
    // Every section's raw value parses back to the same section.
    for (LibrarySection section : LibrarySections::allCases())
        EXPECT_EQ(LibrarySections::fromRawValue(LibrarySections::rawValue(section)), section);
    EXPECT_EQ(LibrarySections::rawValue(LibrarySection::radio), QStringLiteral("radio"));
    // Parsing is case-sensitive ("Artists" is rejected), and empty text gives nothing.
    EXPECT_EQ(LibrarySections::fromRawValue(QStringLiteral("Artists")), std::nullopt);
    EXPECT_EQ(LibrarySections::fromRawValue(QString()), std::nullopt);
}

TEST_F(LibraryBrowserModelTest, SectionsFollowTheCapabilitiesAndNeverListDiscover)
{
    // Search and recommendations give only artists and albums. The discover model still exists,
    // but it never appears as a section.
    make(BackendCapabilities::search | BackendCapabilities::recommendations);
    EXPECT_EQ(model->sections(), (QList<LibrarySection>{LibrarySection::artists, LibrarySection::albums}));
    EXPECT_NE(model->discover(), nullptr);

    make(BackendCapabilities::playlists | BackendCapabilities::favorites | BackendCapabilities::radio);
    EXPECT_EQ(model->sections(),
              (QList<LibrarySection>{LibrarySection::artists, LibrarySection::albums, LibrarySection::playlists,
                                     LibrarySection::favorites, LibrarySection::radio}));
    // Without recommendations there is no discover model.
    EXPECT_EQ(model->discover(), nullptr);
    // Default tuning: artist pages of 100, prefetch within 10 items, a 300 ms search delay and a
    // search limit of 50.
    EXPECT_EQ(model->artists()->pageSize(), 100);
    EXPECT_EQ(model->artists()->prefetchDistance(), 10);
    EXPECT_EQ(model->searchDelay(), std::chrono::milliseconds(300));
    EXPECT_EQ(model->searchLimit(), 50);
    EXPECT_EQ(fake->calls().size(), 0);  // construction starts nothing
}

TEST_F(LibraryBrowserModelTest, ConnectingLoadsTheSectionAndLogsIt)
{
    make();
    const TestSupport::LogCapture log;
    QSignalSpy connection(model.get(), &LibraryBrowserModel::connectionChanged);
    connectModel();
    // Two emissions, one for connecting and one for connected.
    EXPECT_EQ(connection.count(), 2);  // connecting, connected
    EXPECT_TRUE(log.contains(QStringLiteral("co.quorbel.tavlen.LibraryBrowser: connected")));
    EXPECT_EQ(model->artists()->count(), 3);
    // Connecting opens exactly one library-changes subscription.
    EXPECT_EQ(fake->callCount(BrowserOp::libraryChanges), 1);
    // playlistEditing: the playlists list loads for the playlist picker.
    EXPECT_EQ(model->playlists()->count(), 2);
}

TEST_F(LibraryBrowserModelTest, AppearedTwiceWhileConnectingStartsOneConnect)
{
    make();
    fake->hold(BrowserOp::connect);
    model->appeared();
    // A second appeared while a connect is in progress starts no new attempt.
    model->appeared();
    TestSupport::runPending();
    EXPECT_EQ(model->connection(), BrowserConnection::connecting());
    EXPECT_EQ(fake->callCount(BrowserOp::connect), 1);
    fake->release(BrowserOp::connect);
    TestSupport::runPending();
    EXPECT_EQ(model->connection(), BrowserConnection::connected());
}

TEST_F(LibraryBrowserModelTest, ASupersededAttemptsFailureIsNeitherReportedNorShown)
{
    make();
    fake->hold(BrowserOp::connect, {}, false);  // the source ends its step before it looks at the token
    model->appeared();
    // The retry starts a second attempt that supersedes the first, so both wait on the held step.
    model->retryConnection();
    TestSupport::runPending();
    ASSERT_EQ(fake->waiting(BrowserOp::connect), 2);
    // The failure is set only after both attempts are waiting. One attempt is counted as
    // cancelled, and the model ends connected with no report.
    fake->fail(BrowserOp::connect, MusicBackendError::unreachable("Server down."));
    fake->release(BrowserOp::connect);
    TestSupport::runPending();
    EXPECT_EQ(fake->cancellations(BrowserOp::connect), 1);
    EXPECT_EQ(model->connection(), BrowserConnection::connected());
    EXPECT_TRUE(reports.empty());
}

namespace {

// One connect-failure case: the thrown error, the expected connection state, whether it is
// reported, and the expected log line. A null log line means no "connect failed" line at all.
struct BrowserConnectFailureCase {
    const char* id;
    std::exception_ptr error;
    BrowserConnection expected;
    bool reported;
    const char* logLine;
};

class BrowserConnectFailureTest : public LibraryBrowserModelFixture,
                                  public testing::WithParamInterface<BrowserConnectFailureCase> {};

} // namespace

TEST_P(BrowserConnectFailureTest, FailsWithTheErrorsTextAndReportsContractErrorsBeforeTheStateChanges)
{
    const BrowserConnectFailureCase& c = GetParam();
    make();
    const TestSupport::LogCapture log;
    std::optional<BrowserConnection> seenWhenReported;
    // Replaces the fixture's report callback so it also records the connection state at the moment
    // of the report.
    model->onBackendFailure = [&](const MusicBackendError& error, FailurePhase phase) {
        reports.emplace_back(error, phase);
        seenWhenReported = model->connection();
    };
    // Connect fails once with the case's error.
    fake->failWith(BrowserOp::connect, c.error, BrowserTimes::once);
    model->appeared();
    TestSupport::runPending();
    EXPECT_EQ(model->connection(), c.expected);
    ASSERT_EQ(reports.size(), c.reported ? 1u : 0u);
    if (c.reported) {
        EXPECT_EQ(reports.front().second, FailurePhase::connect);
        // The report happens while the model is still connecting, before the state becomes failed.
        EXPECT_EQ(seenWhenReported, BrowserConnection::connecting());
    }
    if (c.logLine)
        EXPECT_TRUE(log.contains(QString::fromUtf8(c.logLine)));
    else
        EXPECT_FALSE(log.contains(QStringLiteral("connect failed")));
    // A failed connect never goes on to load artists.
    EXPECT_EQ(fake->callCount(BrowserOp::artists), 0);
}

// notConfigured fails with needsSettings true. unreachable is reported. notConnected and a plain
// runtime_error show their text unreported. Cancellation returns to idle with no log. Each case is
// named by its id.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrowserConnectFailureTest,
    testing::Values(
        BrowserConnectFailureCase{"notConfigured",
                                  std::make_exception_ptr(MusicBackendError::notConfigured("Set up a server.")),
                                  BrowserConnection::failed("Set up a server.", true), true,
                                  "connect failed, needsSettings true"},
        BrowserConnectFailureCase{"unreachable",
                                  std::make_exception_ptr(MusicBackendError::unreachable("No answer.")),
                                  BrowserConnection::failed("No answer.", false), true,
                                  "connect failed, needsSettings false"},
        BrowserConnectFailureCase{"notConnected", std::make_exception_ptr(MusicBackendError::notConnected()),
                                  BrowserConnection::failed("Not connected to the music source.", false), false,
                                  "connect failed, needsSettings false"},
        BrowserConnectFailureCase{"other", std::make_exception_ptr(std::runtime_error("Socket closed")),
                                  BrowserConnection::failed("Socket closed", false), false,
                                  "connect failed, needsSettings false"},
        BrowserConnectFailureCase{"cancelled", std::make_exception_ptr(Support::CancelledError()),
                                  BrowserConnection::idle(), false, nullptr}),
    [](const testing::TestParamInfo<BrowserConnectFailureCase>& info) { return info.param.id; });

TEST_F(LibraryBrowserModelTest, DisappearedWhileConnectingGoesIdleAndTheNextAppearanceConnectsAgain)
{
    make();
    fake->hold(BrowserOp::connect, {}, false);
    model->appeared();
    // Disappearing while a connect is held drops straight to idle.
    model->disappeared();
    EXPECT_EQ(model->connection(), BrowserConnection::idle());
    fake->release(BrowserOp::connect);
    TestSupport::runPending();
    EXPECT_EQ(model->connection(), BrowserConnection::idle());  // the old attempt's result is ignored
    // The next appearance starts a fresh connect, the second call, which succeeds.
    model->appeared();
    TestSupport::runPending();
    EXPECT_EQ(model->connection(), BrowserConnection::connected());
    EXPECT_EQ(fake->callCount(BrowserOp::connect), 2);
}

TEST_F(LibraryBrowserModelTest, DisappearedWhileConnectedKeepsTheConnectionAndAppearedResumes)
{
    make();
    connectModel();
    fake->hold(BrowserOp::albums);
    model->setSection(LibrarySection::albums);  // loading
    // Disappearing while connected keeps the connection. It cancels the album load, returning that
    // list to idle, and ends the library-changes subscription.
    model->disappeared();
    TestSupport::runPending();
    EXPECT_EQ(model->connection(), BrowserConnection::connected());
    EXPECT_EQ(model->allAlbums()->phase(), ListPhase::idle());  // its load was cancelled
    EXPECT_FALSE(fake->hasLibraryChangesConsumer());
    fake->release(BrowserOp::albums);

    // Reappearing does not reconnect. It resubscribes, giving two subscriptions, and reloads the
    // cancelled album list.
    model->appeared();
    TestSupport::runPending();
    EXPECT_EQ(fake->callCount(BrowserOp::connect), 1);
    EXPECT_EQ(fake->callCount(BrowserOp::libraryChanges), 2);
    EXPECT_EQ(model->allAlbums()->count(), 2);  // the cancelled list loads again
}

TEST_F(LibraryBrowserModelTest, SettingASectionClearsTheSelectionsInOrderAndLoadsOnlyWhenConnected)
{
    make();
    QStringList order;
    // Records signal order, so the section change can be checked against the clearing of each
    // selection.
    QObject::connect(model.get(), &LibraryBrowserModel::sectionChanged, [&] { order << "section"; });
    QObject::connect(model.get(), &LibraryBrowserModel::selectedPlaylistChanged, [&] { order << "playlist"; });
    QObject::connect(model.get(), &LibraryBrowserModel::selectedArtistChanged, [&] { order << "artist"; });
    QObject::connect(model.get(), &LibraryBrowserModel::selectedAlbumChanged, [&] { order << "album"; });
    model->select(browserArtist("a2", "Beta"));
    model->setSelectedPlaylist(browserPlaylist("p1", "Mix"));
    model->setSelectedAlbum(browserAlbum("b2", "Second", "a2"));
    order.clear();

    // Setting the current section, artists, emits nothing.
    model->setSection(LibrarySection::artists);  // the same section: nothing
    EXPECT_TRUE(order.isEmpty());
    model->setSection(LibrarySection::radio);
    // A new section emits section first, then clears the playlist, artist and album in that order.
    EXPECT_EQ(order, (QStringList{"section", "playlist", "artist", "album"}));
    EXPECT_EQ(model->selectedArtistGroup(), std::nullopt);
    // The model is not connected, so neither the new section nor artists loads.
    TestSupport::runPending();
    EXPECT_EQ(fake->callCount(BrowserOp::radios), 0);
    EXPECT_EQ(fake->callCount(BrowserOp::artists), 0);
}

TEST_F(LibraryBrowserModelTest, SwitchingBackToALoadedOrFailedListDoesNotReloadItButRefreshDoes)
{
    make();
    connectModel();
    // Fails once, only for the "all" albums list.
    fake->fail(BrowserOp::albums, MusicBackendError::backend("Broken."), BrowserTimes::once, "all");
    model->setSection(LibrarySection::albums);
    TestSupport::runPending();
    EXPECT_EQ(model->allAlbums()->phase(), ListPhase::failed("Broken."));
    model->setSection(LibrarySection::artists);
    // Switching back to a failed list does not retry it. The artist count stays at the one load
    // from connecting.
    model->setSection(LibrarySection::albums);
    TestSupport::runPending();
    EXPECT_EQ(fake->callCount(BrowserOp::artists), 1);
    EXPECT_EQ(model->allAlbums()->phase(), ListPhase::failed("Broken."));

    // Refresh reloads even the failed list, which now succeeds.
    model->refresh();
    TestSupport::runPending();
    EXPECT_EQ(model->allAlbums()->phase(), ListPhase::loaded());
}

TEST_F(LibraryBrowserModelTest, RefreshReloadsTheArtistsAlbumsAndTheTracksShown)
{
    make();
    connectModel();
    model->select(browserArtist("a2", "Beta"));
    model->setSelectedAlbum(browserAlbum("b2", "Second", "a2"));
    TestSupport::runPending();
    // Baseline taken after the artist and album selections have loaded.
    const auto albumCalls = fake->callCount(BrowserOp::albums);
    // Refresh reloads the artists, the selected artist's albums once more, and the selected
    // album's tracks.
    model->refresh();
    TestSupport::runPending();
    EXPECT_EQ(fake->callCount(BrowserOp::artists), 2);
    EXPECT_EQ(fake->callCount(BrowserOp::albums), albumCalls + 1);
    EXPECT_EQ(fake->callCount(BrowserOp::tracks), 2);


    // A fresh model that was never connected issues no calls on refresh.
    make();  // not connected: refresh does nothing
    model->refresh();
    TestSupport::runPending();
    EXPECT_EQ(fake->calls().size(), 0);
}

namespace {

// One report-rule case: an error thrown from a browse load and whether it must be reported.
struct BrowserReportCase {
    const char* id;
    std::exception_ptr error;
    bool reported;
};

class BrowserReportRuleTest : public LibraryBrowserModelFixture,
                              public testing::WithParamInterface<BrowserReportCase> {};

} // namespace

TEST_P(BrowserReportRuleTest, ReportsOnlyContractErrorsThatMeanTheSourceFailed)
{
    const BrowserReportCase& c = GetParam();
    make();
    connectModel();
    fake->failWith(BrowserOp::albums, c.error, BrowserTimes::once, "all");
    model->setSection(LibrarySection::albums);
    TestSupport::runPending();
    ASSERT_EQ(reports.size(), c.reported ? 1u : 0u);
    if (c.reported) {
        EXPECT_EQ(reports.front().second, FailurePhase::browse);
    }
}

// Not reported: notFound, unsupported, notConnected, non-backend errors and cancellation.
// Reported: notConfigured, unreachable, unknownOutput, backend, forbidden and unauthorized.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrowserReportRuleTest,
    testing::Values(
        BrowserReportCase{"notFound",
                          std::make_exception_ptr(MusicBackendError::notFound(browserID(MediaKind::album, "x"))),
                          false},
        BrowserReportCase{"unsupported",
                          std::make_exception_ptr(MusicBackendError::unsupported(BackendCapabilities::radio)),
                          false},
        BrowserReportCase{"notConnected", std::make_exception_ptr(MusicBackendError::notConnected()), false},
        BrowserReportCase{"other", std::make_exception_ptr(std::runtime_error("boom")), false},
        BrowserReportCase{"cancelled", std::make_exception_ptr(Support::CancelledError()), false},
        BrowserReportCase{"notConfigured", std::make_exception_ptr(MusicBackendError::notConfigured("n")), true},
        BrowserReportCase{"unreachable", std::make_exception_ptr(MusicBackendError::unreachable("u")), true},
        BrowserReportCase{"unknownOutput",
                          std::make_exception_ptr(MusicBackendError::unknownOutput(MusicBackendKit::OutputDevice::ID("o"))),
                          true},
        BrowserReportCase{"backend", std::make_exception_ptr(MusicBackendError::backend("b")), true},
        BrowserReportCase{"forbidden", std::make_exception_ptr(MusicBackendError::forbidden("f")), true},
        BrowserReportCase{"unauthorized", std::make_exception_ptr(MusicBackendError::unauthorized()), true}),
    [](const testing::TestParamInfo<BrowserReportCase>& info) { return info.param.id; });

TEST_F(LibraryBrowserModelTest, ConfirmedFavouritesPatchTheBrowsersOwnListsByKind)
{
    make();
    connectModel();
    model->select(browserArtist("a1", "Alpha"));
    model->setSection(LibrarySection::albums);
    model->select(browserAlbum("b1", "First", "a1"));
    TestSupport::runPending();
    ASSERT_EQ(model->artistAlbums()->count(), 2);  // "Alpha" merges a1 and a3

    // The favourites model's confirmation callback is the path of a confirmed change.
    model->favorites()->onConfirmed(browserID(MediaKind::album, "b1"), true);
    // The confirmation marks album b1 in both the all-albums list and the artist-albums list. b2
    // is untouched and stays unknown (nullopt).
    EXPECT_EQ(model->allAlbums()->items().at(0).isFavorite, true);
    EXPECT_EQ(model->artistAlbums()->items().at(0).isFavorite, true);
    EXPECT_EQ(model->allAlbums()->items().at(1).isFavorite, std::nullopt);

    QSignalSpy artists(model->artists().get(), &PagedListBase::itemsChanged);
    // The id kind matters: a track id "b1" does not touch album b1.
    model->patchFavorite(browserID(MediaKind::track, "b1"), false);
    // An artist patch updates a2 and emits itemsChanged once on the artists list.
    model->patchFavorite(browserID(MediaKind::artist, "a2"), true);
    EXPECT_EQ(model->allAlbums()->items().at(0).isFavorite, true);
    EXPECT_EQ(artists.count(), 1);
    EXPECT_EQ(model->artists()->items().at(1).isFavorite, true);
}
