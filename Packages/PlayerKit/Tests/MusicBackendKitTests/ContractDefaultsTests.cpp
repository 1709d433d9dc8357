// A source that implements only what the contract requires, and the defaults it gets for the rest.
#include "MusicBackendKit/MusicBackend.h"
#include "MusicBackendKit/MusicBackendError.h"
#include "MusicBackendKitTestSupport/Drain.h"
#include "TestSupport/RunTask.h"

#include <gtest/gtest.h>

#include <functional>

using namespace MusicBackendKit;
using TestSupport::runTask;
using MusicBackendKitTestSupport::drain;

namespace {

// Implements only the operations the contract leaves abstract, each returning an empty result at
// once, except playlists, which fails as unsupported. Every optional operation is left to the
// MusicBackend defaults under test.
class MinimalBackend : public MusicBackend {
public:
    QString sourceID() const override { return QStringLiteral("minimal"); }
    QString displayName() const override { return QStringLiteral("Minimal"); }
    BackendCapabilities capabilities() const override { return {}; }
    QCoro::Task<void> connect(Token) override { co_return; }
    QCoro::Task<void> disconnect(Token) override { co_return; }
    QCoro::Task<Page<LibraryArtist>> artists(PageRequest, Token) override { co_return {}; }
    QCoro::Task<Page<LibraryAlbum>> albums(std::optional<MediaID>, PageRequest, Token) override
    {
        co_return {};
    }
    QCoro::Task<QList<LibraryTrack>> tracks(MediaID, Token) override { co_return {}; }
    QCoro::Task<Page<LibraryPlaylist>> playlists(PageRequest, Token) override
    {
        // The exception is thrown inside the coroutine body, so it is stored in the task and
        // surfaces when the task is awaited.
        throw MusicBackendError::unsupported(BackendCapabilities::playlists);
        co_return {};
    }
    QCoro::Task<QList<LibraryTrack>> tracksOfPlaylist(MediaID, Token) override { co_return {}; }
    QCoro::Task<SearchResults> search(QString, qint64, Token) override { co_return {}; }
    QCoro::Task<QByteArray> artwork(ArtworkRef, qint64, Token) override { co_return {}; }
    QCoro::Task<QList<OutputDevice>> outputs(Token) override { co_return {}; }
    QCoro::Task<void> play(QList<MediaID>, OutputDevice::ID, PlayMode, Token) override { co_return; }
    QCoro::Task<void> transport(TransportCommand, OutputDevice::ID, Token) override { co_return; }
    Support::Channel<NowPlaying> nowPlaying(OutputDevice::ID) override
    {
        return Support::Channel<NowPlaying>::finished();
    }
};

// Awaits the task and returns the capability bits of the unsupported error it fails with; -1
// when it does not fail that way.
template <typename T>
qint64 missingBits(QCoro::Task<T> task)
{
    try {
        // runTask drives the task to its end and rethrows its failure. Only MusicBackendError is
        // caught here, so any other exception leaves this helper and fails the test.
        runTask(std::move(task));
    } catch (const MusicBackendError& error) {
        if (error.kind() == MusicBackendError::Kind::unsupported)
            return error.capabilities().rawValue;
    }
    // Reached by a task that succeeds or by an error of another kind; no expected row uses -1, so
    // either case fails its row.
    return -1;
}

} // namespace

// Each optional operation's default must fail as unsupported with the raw capability value in its
// row. Calls in one family share a value: every favourite call expects 64 and every call on a
// playlist's contents or lifecycle expects 32.
TEST(ContractDefaultsTest, FailingDefaultsCarryTheirCapabilityBit)
{
    MinimalBackend b;
    const MediaID playlist(MediaKind::playlist, "p");
    const OutputDevice::ID out("o");
    const PageRequest page = PageRequest::first();
    // The arguments are placeholders; each row only checks which error comes back.
    const RecommendationRow row;
    struct Case {
        const char* name;
        std::function<qint64()> run;
        qint64 bits;
    };
    // The lambdas capture by reference, so each task is created only when its row runs, inside
    // missingBits.
    const Case cases[] = {
        {"transfer", [&] { return missingBits(b.transfer(out, out, true, {})); }, 16},
        {"setGroupMembers", [&] { return missingBits(b.setGroupMembers(out, {}, {}, {})); }, 16},
        {"recommendationRows", [&] { return missingBits(b.recommendationRows({})); }, 128},
        {"recommendationItems", [&] { return missingBits(b.recommendationItems(row, {})); }, 128},
        {"edit", [&] { return missingBits(b.edit(QueueEdit::clear(), out, {})); }, 512},
        {"saveQueueAsPlaylist", [&] { return missingBits(b.saveQueueAsPlaylist(out, "n", {})); }, 512},
        {"setFavorite", [&] { return missingBits(b.setFavorite(playlist, true, {})); }, 64},
        {"favoriteCurrentTrack", [&] { return missingBits(b.favoriteCurrentTrack(out, {})); }, 64},
        {"favoriteCount", [&] { return missingBits(b.favoriteCount(MediaKind::track, {})); }, 64},
        {"favoriteTracks", [&] { return missingBits(b.favoriteTracks(page, {})); }, 64},
        {"favoriteAlbums", [&] { return missingBits(b.favoriteAlbums(page, {})); }, 64},
        {"favoriteArtists", [&] { return missingBits(b.favoriteArtists(page, {})); }, 64},
        {"favoritePlaylists", [&] { return missingBits(b.favoritePlaylists(page, {})); }, 64},
        {"radios", [&] { return missingBits(b.radios(page, {})); }, 256},
        {"addRadio", [&] { return missingBits(b.addRadio("http://x/", "x", {})); }, 256},
        {"favoriteRadios", [&] { return missingBits(b.favoriteRadios(page, {})); }, 64},
        {"createPlaylist", [&] { return missingBits(b.createPlaylist("n", {})); }, 32},
        {"renamePlaylist", [&] { return missingBits(b.renamePlaylist(playlist, "n", {})); }, 32},
        {"deletePlaylist", [&] { return missingBits(b.deletePlaylist(playlist, {})); }, 32},
        {"add", [&] { return missingBits(b.add({}, playlist, {})); }, 32},
        {"exportPlaylist", [&] { return missingBits(b.exportPlaylist(playlist, {})); }, 32},
        {"importPlaylist", [&] { return missingBits(b.importPlaylist("#EXTM3U", {})); }, 32},
        {"remove", [&] { return missingBits(b.remove({1}, playlist, {})); }, 32},
        {"movePlaylistTrack", [&] { return missingBits(b.movePlaylistTrack(playlist, 1, 2, {})); }, 32},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.run(), c.bits) << c.name;
}

TEST(ContractDefaultsTest, FailingDefaultsFailBeforeSuspending)
{
    MinimalBackend b;
    QCoro::Task<void> task = b.transfer(OutputDevice::ID("a"), OutputDevice::ID("b"), false, {});
    // isReady straight after the call means the default has already finished, with its failure
    // stored, before anything awaits it; a default that suspended first would leave the task
    // pending here.
    EXPECT_TRUE(task.isReady());
}

TEST(ContractDefaultsTest, ResolveReturnsTheItemAndStreamsEnd)
{
    MinimalBackend b;
    const RecommendationItem item =
        RecommendationItem::other("u", MediaKind::radio, "FM", std::nullopt, std::nullopt);
    // The default resolve hands the item back unchanged.
    EXPECT_EQ(runTask(b.resolve(item, {})), item);

    // The default libraryChanges stream ends at once with no elements.
    EXPECT_TRUE(runTask(drain(b.libraryChanges())).isEmpty());

    const OutputDevice::ID out("kitchen");
    // The default queue stream yields one empty snapshot for the requested output and then ends,
    // so drain collects exactly that one.
    const QList<RemoteQueueSnapshot> snapshots = runTask(drain(b.queue(out)));
    EXPECT_EQ(snapshots, QList<RemoteQueueSnapshot>{RemoteQueueSnapshot::empty(out)});
}
