// The folder backend's serving half over a connected real folder: pages, the lookup rules,
// search folding and limits, playback on the real This Mac output, outputs, transport, now
// playing, artwork by state, and the contract's defaults.
#include "FolderBackendTestRig.h"

#include "FolderBackendKit/FolderIndexCache.h"
#include "LocalPlayback/LocalPlayerOutput.h"
#include "MusicBackendKit/MusicBackendError.h"
#include "MusicBackendKit/PlayMode.h"
#include "MusicBackendKit/TransportCommand.h"
#include "Support/CancellationSource.h"
#include "Support/CancelledError.h"
#include "TestSupport/LogCapture.h"

#include <QFile>

using namespace FolderBackendKit;
using namespace FolderBackendTesting;
using namespace MusicBackendKit;

namespace {

// Builds a library of three artists and four albums (Café Noir with First and Second Album, KITES
// with Skyward, Zed with Songs), connects the backend, and fetches the artist and album lists once
// so each test can look ids up by name.
class FolderServingTest : public testing::Test {
protected:
    void SetUp() override
    {
        QStringList lines{"Café Noir/First Album/one.mp3", "Café Noir/First Album/two.mp3",
                          "Café Noir/Second Album/three.mp3", "KITES/Skyward/Flying High.mp3"};
        // Ten tracks, song a to song j, give the search limit test a list of ten to cut down, and
        // give the folding cases ten matches each.
        for (char c = 'a'; c < 'a' + 10; ++c)
            lines.append(QStringLiteral("Zed/Songs/song %1.mp3").arg(QChar(c)));
        rig.tree(lines);
        rig.connect();
        // A page of 100 holds the whole library, so these lists are complete; the two size asserts
        // stop each test early if the tree was not indexed as expected.
        artists = TestSupport::runTask(rig.backend->artists(PageRequest{0, 100}, {})).items;
        albums = TestSupport::runTask(rig.backend->albums(std::nullopt, PageRequest{0, 100}, {})).items;
        ASSERT_EQ(artists.size(), 3);
        ASSERT_EQ(albums.size(), 4);
    }

    // Returns the id of the album with exactly this title; a missing title fails the test but
    // still returns an empty id, so the caller's own checks run and report too.
    MediaID album(const QString& title) const
    {
        for (const LibraryAlbum& a : albums) {
            if (a.title == title)
                return a.id;
        }
        ADD_FAILURE() << "no album " << title.toStdString();
        return {};
    }
    MediaID artist(const QString& name) const
    {
        for (const LibraryArtist& a : artists) {
            if (a.name == name)
                return a.id;
        }
        ADD_FAILURE() << "no artist " << name.toStdString();
        return {};
    }
    // Tracks of the album with this title, fetched through the backend, so they come in the
    // backend's playing order.
    QList<LibraryTrack> tracksOf(const QString& title) { return TestSupport::runTask(rig.backend->tracks(album(title), {})); }
    // Titles read from the real player's queue, in queue order; play results are checked here
    // rather than through the backend.
    QStringList queuedTitles() const
    {
        QStringList titles;
        for (const auto& track : rig.playerRig.player->queue().tracks())
            titles.append(track.title);
        return titles;
    }

    FolderBackendTestRig rig;
    QList<LibraryArtist> artists;
    QList<LibraryAlbum> albums;
};

TEST_F(FolderServingTest, PagesAndLookups)
{
    // One paging row: the request, the number of items expected, and the offset the next page
    // should start at, if there is one.
    struct PageCase {
        const char* id;
        PageRequest request;
        qsizetype items;
        std::optional<qint64> nextOffset;
    };
    // Total is 3. For "first two", offset 0 and limit 2 give 2 items, and the next page starts at
    // 2 because 0 + 2 < 3. For "last one", offset 2 and limit 5 give 1 item and no next page,
    // since 2 + 1 reaches the total. Offsets at or past 3, a zero limit and negative values all
    // give no items.
    for (const PageCase& c : {PageCase{"first two", {0, 2}, 2, 2}, PageCase{"at the end", {3, 5}, 0, std::nullopt},
                              PageCase{"past the end", {9, 5}, 0, std::nullopt}, PageCase{"limit 0", {0, 0}, 0, std::nullopt},
                              PageCase{"negative", {-4, -1}, 0, std::nullopt}, PageCase{"last one", {2, 5}, 1, std::nullopt}}) {
        SCOPED_TRACE(c.id);
        const auto page = TestSupport::runTask(rig.backend->artists(c.request, {}));
        EXPECT_EQ(page.items.size(), c.items);
        // The total counts the whole list, whatever the page.
        EXPECT_EQ(page.total, 3);
        // The offset is echoed as requested, even when it is negative.
        EXPECT_EQ(page.offset, c.request.offset);
        EXPECT_EQ(page.nextOffset, c.nextOffset);
    }

    // Paging also applies inside one artist's albums. Offset 1 of Café Noir's two albums leaves
    // only Second Album, while the total still counts both.
    const auto noir = TestSupport::runTask(rig.backend->albums(artist(QStringLiteral("Café Noir")), PageRequest{1, 5}, {}));
    ASSERT_EQ(noir.items.size(), 1);
    EXPECT_EQ(noir.total, 2);
    EXPECT_EQ(noir.items[0].title, QStringLiteral("Second Album"));

    const QList<LibraryTrack> first = tracksOf(QStringLiteral("First Album"));
    ASSERT_EQ(first.size(), 2);
    EXPECT_EQ(first[0].title, QStringLiteral("one"));
    EXPECT_EQ(first[1].title, QStringLiteral("two"));

    // Skyward is a real album id passed where an artist is expected, so the id's kind is checked,
    // not only its existence. The error carries back the very id that was asked for.
    for (const MediaID& wrong : {album(QStringLiteral("Skyward")), MediaID(MediaKind::artist, QStringLiteral("nobody"))}) {
        const auto error = backendFailure(rig.backend->albums(wrong, PageRequest{0, 5}, {}));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), MusicBackendError::Kind::notFound);
        EXPECT_EQ(error->id(), wrong);
    }
    // tracks() accepts only an album id. An artist id, a track id and an album id that is not in
    // the index each fail with notFound.
    for (const MediaID& wrong : {artist(QStringLiteral("KITES")), first[0].id, MediaID(MediaKind::album, QStringLiteral("x"))}) {
        const auto error = backendFailure(rig.backend->tracks(wrong, {}));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), MusicBackendError::Kind::notFound);
    }
}

TEST_F(FolderServingTest, SearchFoldsCaseAndAccentsAndKeepsIndexOrder)
{
    // A query of only whitespace returns an empty result instead of matching everything.
    const auto blank = TestSupport::runTask(rig.backend->search(QStringLiteral("  \n"), 10, {}));
    EXPECT_TRUE(blank.isEmpty());
    // "cafe" finds "Café Noir" because case and accents are folded on both sides.
    const auto cafe = TestSupport::runTask(rig.backend->search(QStringLiteral("cafe"), 10, {}));
    ASSERT_EQ(cafe.artists.size(), 1);
    EXPECT_EQ(cafe.artists[0].name, QStringLiteral("Café Noir"));
    EXPECT_TRUE(cafe.albums.isEmpty()); // albums are not found by their artist's name
    const auto kites = TestSupport::runTask(rig.backend->search(QStringLiteral("kites"), 10, {}));
    EXPECT_EQ(kites.artists.size(), 1);
    // Upper case "HIG" matches in the middle of "Flying High", so matching is by substring, not by
    // prefix.
    const auto middle = TestSupport::runTask(rig.backend->search(QStringLiteral("HIG"), 10, {}));
    ASSERT_EQ(middle.tracks.size(), 1);
    EXPECT_EQ(middle.tracks[0].title, QStringLiteral("Flying High"));

    // With limit 3, the ten Zed songs are cut to the first three in index order, the same order
    // tracks() gives. Limit 0 finds nothing.
    const auto limited = TestSupport::runTask(rig.backend->search(QStringLiteral("song"), 3, {}));
    EXPECT_EQ(limited.tracks, tracksOf(QStringLiteral("Songs")).mid(0, 3));
    EXPECT_TRUE(TestSupport::runTask(rig.backend->search(QStringLiteral("song"), 0, {})).isEmpty());

    TestSupport::runTask(rig.backend->disconnect({}));
    // Even a blank query fails with notConnected once disconnected, so the connection is checked
    // before the query is looked at.
    const auto error = backendFailure(rig.backend->search(QStringLiteral("  \n"), 10, {}));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), MusicBackendError::Kind::notConnected);
}

// Titles of ASCII characters are searched without making their folded copy: queries whose
// folded form is plain ASCII find them as folding both sides does, one that keeps another
// character finds none of them. A search its caller cancelled ends with CancelledError.
TEST_F(FolderServingTest, SearchOfPlainTitlesAgreesWithFoldingAndStopsWhenCancelled)
{
    struct Case {
        const char* id;
        QString query;
        qsizetype artists;
        qsizetype tracks;
    };
    // Each query folds to plain ASCII except the last. The kelvin-sign case finds the artist
    // KITES. The long-s and accent cases find all ten Zed songs, within the limit of 20. The æ
    // stays after folding, so that query matches no ASCII title.
    for (const Case& c : {Case{"long s folds to s", QStringLiteral("\u017Fong"), 0, 10},
                          Case{"kelvin sign decomposes to K", QStringLiteral("\u212Aites"), 1, 0},
                          Case{"accent dropped", QStringLiteral("s\u00F3ng"), 0, 10},
                          Case{"upper case", QStringLiteral("FLYING"), 0, 1},
                          Case{"another character kept", QStringLiteral("song\u00E6"), 0, 0}}) {
        SCOPED_TRACE(c.id);
        const auto found = TestSupport::runTask(rig.backend->search(c.query, 20, {}));
        EXPECT_EQ(found.artists.size(), c.artists);
        EXPECT_EQ(found.tracks.size(), c.tracks);
    }

    // The source is cancelled before the call is made, so the search throws CancelledError instead
    // of returning what it found.
    Support::CancellationSource cancelled;
    cancelled.cancel();
    EXPECT_THROW(TestSupport::runTask(rig.backend->search(QStringLiteral("song"), 10, cancelled.token())),
                 Support::CancelledError);
}

TEST_F(FolderServingTest, PlayQueuesWhatIsOnDisk)
{
    const OutputDevice::ID thisMac = OutputDevice::thisMacID();
    struct PlayFailureCase {
        const char* id;
        QList<MediaID> items;
        OutputDevice::ID output;
        MusicBackendError::Kind kind;
    };
    // Each row fails for a different reason: an output that is not This Mac, an empty list, a
    // radio id mixed in with a valid album, and an unknown track id.
    const QList<PlayFailureCase> failures{
        {"foreign output", {album(QStringLiteral("Skyward"))}, OutputDevice::ID(QStringLiteral("kitchen")), MusicBackendError::Kind::unknownOutput},
        {"nothing", {}, thisMac, MusicBackendError::Kind::backend},
        {"radio among albums", {album(QStringLiteral("Skyward")), MediaID(MediaKind::radio, QStringLiteral("r"))}, thisMac,
         MusicBackendError::Kind::unsupported},
        {"unknown track", {MediaID(MediaKind::track, QStringLiteral("t"))}, thisMac, MusicBackendError::Kind::notFound},
    };
    for (const PlayFailureCase& c : failures) {
        SCOPED_TRACE(c.id);
        const auto error = backendFailure(rig.backend->play(c.items, c.output, PlayMode::replace(0), {}));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), c.kind);
        // A failed play leaves the queue untouched; it stays empty after every row.
        EXPECT_TRUE(queuedTitles().isEmpty());
    }
    const auto none = backendFailure(rig.backend->play({}, thisMac, PlayMode::replace(0), {}));
    // An empty request gives the same message as a request whose every file has gone from disk.
    EXPECT_EQ(none->description(), QStringLiteral("None of these tracks is on disk any more."));

    // With one.mp3 deleted, playing the artist expands to one, two and three in album order. The
    // missing file is dropped with one log line, leaving two and three. Start index 1 then makes
    // "three" current.
    ASSERT_TRUE(QFile::remove(rig.path(QStringLiteral("Café Noir/First Album/one.mp3"))));
    TestSupport::LogCapture log;
    TestSupport::runTask(rig.backend->play({artist(QStringLiteral("Café Noir"))}, thisMac, PlayMode::replace(1), {}));
    EXPECT_EQ(queuedTitles(), (QStringList{QStringLiteral("two"), QStringLiteral("three")}));
    EXPECT_EQ(rig.playerRig.player->queue().currentIndex(), 1);
    EXPECT_EQ(log.lines().filter(QStringLiteral("skipped a track that is no longer on disk")).size(), 1);
    // Keeps the queue id of the "two" queued by the first play, to compare it with the one
    // appended next.
    const auto firstIDs = rig.playerRig.player->queue().tracks()[0].id;

    // Appending First Album adds only "two", because one.mp3 is still missing. The appended copy
    // gets a different queue id from the first one.
    TestSupport::runTask(rig.backend->play({album(QStringLiteral("First Album"))}, thisMac, PlayMode::append(), {}));
    ASSERT_EQ(queuedTitles().size(), 3);
    EXPECT_NE(rig.playerRig.player->queue().tracks()[2].id, firstIDs); // new track ids per play
    EXPECT_EQ(rig.playerRig.player->queue().tracks()[2].album, QStringLiteral("First Album"));

    TestSupport::runTask(rig.backend->disconnect({}));
    // After disconnecting, the output is still checked first: an unknown output gives
    // unknownOutput, and only This Mac reaches the notConnected error.
    const auto foreign = backendFailure(rig.backend->play({}, OutputDevice::ID(QStringLiteral("x")), PlayMode::append(), {}));
    EXPECT_EQ(foreign->kind(), MusicBackendError::Kind::unknownOutput);
    const auto disconnected = backendFailure(rig.backend->play({}, thisMac, PlayMode::append(), {}));
    EXPECT_EQ(disconnected->kind(), MusicBackendError::Kind::notConnected);
}

// A scan keeps the previous index, so while it runs the served index shares its lists with the
// scan. Browsing and play read them without copying them: a list copied on the main thread holds
// it for as long as the copy of a whole library takes.
TEST_F(FolderServingTest, BrowsingAndPlayDuringAScanLeaveTheServedListsShared)
{
    // Raw data pointers of the served lists, taken before the scan. If any read had detached a
    // list by copying it, these pointers would change.
    const FolderTrack* tracks = rig.backend->servedIndex()->tracks.constData();
    const LibraryAlbum* albumList = rig.backend->servedIndex()->albums.constData();
    // Changing the file's size gives the rescan a real change to find.
    QFile::resize(rig.path(QStringLiteral("Zed/Songs/song a.mp3")), 7);
    // The held loader keeps the scan in flight, so the reads below happen while indexing is still
    // running.
    rig.loader.hold();
    rig.watchers.fire();
    rig.settle();
    // The watcher event, once delivered, starts the scan only after the two-second debounce that
    // the rig passes to make(), so the manual clock is moved past it.
    rig.clock.advance(std::chrono::seconds(2));
    ASSERT_TRUE(rig.loader.waitUntilInFlight(1));

    EXPECT_EQ(tracksOf(QStringLiteral("First Album")).size(), 2);
    EXPECT_EQ(TestSupport::runTask(rig.backend->albums(artist(QStringLiteral("Café Noir")), PageRequest{0, 5}, {})).total, 2);
    // Playing the artist KITES plus the album Second Album queues Flying High and then three, read
    // from the old index while the scan runs.
    TestSupport::runTask(rig.backend->play({artist(QStringLiteral("KITES")), album(QStringLiteral("Second Album"))},
                                           OutputDevice::thisMacID(), PlayMode::replace(0), {}));
    EXPECT_EQ(queuedTitles(), (QStringList{QStringLiteral("Flying High"), QStringLiteral("three")}));
    // Status is still indexing, which proves the reads above overlapped the scan.
    EXPECT_EQ(rig.backend->status().kind, FolderIndexStatus::Case::indexing);
    EXPECT_EQ(rig.backend->servedIndex()->tracks.constData(), tracks);
    EXPECT_EQ(rig.backend->servedIndex()->albums.constData(), albumList);

    // Releasing the loader lets the scan finish, so the test ends with the backend ready and
    // nothing still in flight.
    rig.loader.release();
    rig.waitForIndexing();
    EXPECT_EQ(rig.backend->status().kind, FolderIndexStatus::Case::ready);
}

TEST_F(FolderServingTest, OutputsTransportAndNowPlayingWorkInEveryState)
{
    // Outputs and transport need no connection: after disconnecting, This Mac is still listed and
    // accepts a volume change.
    TestSupport::runTask(rig.backend->disconnect({}));
    EXPECT_EQ(TestSupport::runTask(rig.backend->outputs({})), QList<OutputDevice>{OutputDevice::thisMac()});
    TestSupport::runTask(rig.backend->transport(TransportCommand::setVolume(0.25f), OutputDevice::thisMacID(), {}));
    const auto foreign = backendFailure(rig.backend->transport(TransportCommand::stop(), OutputDevice::ID(QStringLiteral("x")), {}));
    EXPECT_EQ(foreign->kind(), MusicBackendError::Kind::unknownOutput);

    // The stream for This Mac delivers a value at once. The stream for an unknown output ends
    // without one.
    auto local = rig.backend->nowPlaying(OutputDevice::thisMacID());
    EXPECT_TRUE(TestSupport::runTask(nextOf(local)).has_value());
    auto other = rig.backend->nowPlaying(OutputDevice::ID(QStringLiteral("x")));
    EXPECT_FALSE(TestSupport::runTask(nextOf(other)).has_value());
}

TEST_F(FolderServingTest, ArtworkNeedsOnlyARoot)
{
    // The cover's bytes are not an image, and artwork() returns them unchanged at size 100. The
    // "file:" reference is resolved against the music folder.
    rig.folder.write(QStringLiteral("Music Name/KITES/Skyward/cover.jpg"), "not an image");
    const ArtworkRef ref(QStringLiteral("file:KITES/Skyward/cover.jpg"));
    EXPECT_EQ(TestSupport::runTask(rig.backend->artwork(ref, 100, {})), QByteArray("not an image"));
    TestSupport::runTask(rig.backend->disconnect({}));
    const auto error = backendFailure(rig.backend->artwork(ref, 100, {}));
    EXPECT_EQ(error->kind(), MusicBackendError::Kind::notConnected);

    // A root whose first scan is still running serves artwork already.
    rig.loader.hold();
    // Deleting the cache file forces connect to run a full first scan, which the held loader
    // stalls.
    QFile::remove(FolderIndexCache::fileURL(rig.music(), rig.cacheDirectory()));
    auto connecting = rig.backend->connect({});
    ASSERT_TRUE(rig.loader.waitUntilInFlight(1));
    // The backend is not yet connected, but artwork is already served, with size 0, from the root
    // alone.
    EXPECT_FALSE(rig.backend->isConnected());
    EXPECT_EQ(TestSupport::runTask(rig.backend->artwork(ref, 0, {})), QByteArray("not an image"));
    rig.loader.release();
    // Finishes the connect after the release, so the rig tears down with no scan waiting.
    TestSupport::runTask(std::move(connecting));
}

TEST_F(FolderServingTest, TheContractsDefaultsAndPlaylistsAnswerAlike)
{
    // Each call that this backend does not support fails with an error naming the capability it
    // lacks. The same checks run while connected and after disconnecting.
    auto check = [this](const char* id) {
        SCOPED_TRACE(id);
        const BackendCapabilities playlists = BackendCapabilities::playlists;
        EXPECT_EQ(backendFailure(rig.backend->playlists(PageRequest{0, 5}, {}))->capabilities(), playlists);
        EXPECT_EQ(backendFailure(rig.backend->tracksOfPlaylist(MediaID(MediaKind::playlist, QStringLiteral("p")), {}))->capabilities(), playlists);
        EXPECT_EQ(backendFailure(rig.backend->transfer(OutputDevice::thisMacID(), OutputDevice::thisMacID(), true, {}))->capabilities(),
                  BackendCapabilities::remoteOutputs);
        EXPECT_EQ(backendFailure(rig.backend->recommendationRows({}))->capabilities(), BackendCapabilities::recommendations);
        EXPECT_EQ(backendFailure(rig.backend->favoriteTracks(PageRequest{0, 5}, {}))->capabilities(), BackendCapabilities::favorites);
        EXPECT_EQ(backendFailure(rig.backend->radios(PageRequest{0, 5}, {}))->capabilities(), BackendCapabilities::radio);
        EXPECT_EQ(backendFailure(rig.backend->favoriteRadios(PageRequest{0, 5}, {}))->capabilities(), BackendCapabilities::favorites);
        EXPECT_EQ(backendFailure(rig.backend->createPlaylist(QStringLiteral("n"), {}))->capabilities(), BackendCapabilities::playlistEditing);
        EXPECT_EQ(backendFailure(rig.backend->edit(QueueEdit::clear(), OutputDevice::thisMacID(), {}))->capabilities(),
                  BackendCapabilities::queueEditing);
    };
    check("connected");
    TestSupport::runTask(rig.backend->disconnect({}));
    check("disconnected");
    EXPECT_EQ(rig.backend->sourceID(), QStringLiteral("folder"));
    EXPECT_EQ(rig.backend->displayName(), QStringLiteral("Local Folder"));
    // The capabilities are exactly these three, which is why the calls above fail.
    EXPECT_EQ(rig.backend->capabilities(), BackendCapabilities::search | BackendCapabilities::artwork | BackendCapabilities::localOutput);
}

} // namespace
