// The fake source that later modules' tests stand on: its streams per output, its scripted
// failures, and what it does with an optional operation with and without the capability bit.
#include "MusicBackendKit/MusicBackendError.h"
#include "MusicBackendKitTestSupport/FakeMusicBackend.h"
#include "MusicBackendKitTestSupport/Drain.h"
#include "TestSupport/RunTask.h"

#include <gtest/gtest.h>

using namespace MusicBackendKit;
using MusicBackendKitTestSupport::FakeMusicBackend;
using MusicBackendKitTestSupport::drain;
using TestSupport::runTask;
using Op = FakeMusicBackend::Operation;

namespace {

NowPlaying idleAt(const QString& output, double seconds)
{
    // An idle state for an output, dated from a number of seconds; duration_cast converts to
    // Date's own tick and truncates any finer part.
    return NowPlaying::idle(OutputDevice::ID(output),
                            NowPlaying::Date(std::chrono::duration_cast<NowPlaying::Date::duration>(
                                std::chrono::duration<double>(seconds))));
}

template <typename T>
std::optional<BackendCapabilities> unsupportedBits(QCoro::Task<T> task)
{
    try {
        runTask(std::move(task));
    } catch (const MusicBackendError& error) {
        if (error.kind() == MusicBackendError::Kind::unsupported)
            return error.capabilities();
    }
    return std::nullopt;
}

} // namespace

// Each nowPlaying channel receives only the pushes for its own output, in order.
// hasNowPlayingConsumer turns false once that stream is finished or its consumer drops the
// channel.
TEST(FakeMusicBackendTest, StreamsReachOnlyTheConsumersOfTheirOutput)
{
    FakeMusicBackend fake("fake", "Fake", {});
    const OutputDevice::ID a(QStringLiteral("a"));
    const OutputDevice::ID b(QStringLiteral("b"));
    Support::Channel<NowPlaying> onA = fake.nowPlaying(a);
    Support::Channel<NowPlaying> onB = fake.nowPlaying(b);
    EXPECT_TRUE(fake.hasNowPlayingConsumer(a));

    fake.pushNowPlaying(a, idleAt("a", 1));
    fake.pushNowPlaying(a, idleAt("a", 2));
    fake.finishNowPlaying(a);
    // Finishing before draining is fine: the two pushed items stay buffered, drain returns them,
    // and it stops at the finish.
    EXPECT_EQ(runTask(drain(std::move(onA))), (QList<NowPlaying> {idleAt("a", 1), idleAt("a", 2)}));
    EXPECT_FALSE(fake.hasNowPlayingConsumer(a));
    // Finishing a's stream leaves b's consumer attached.
    EXPECT_TRUE(fake.hasNowPlayingConsumer(b));

    // A consumer that drops its end is no longer attached.
    { Support::Channel<NowPlaying> dropped = std::move(onB); }
    EXPECT_FALSE(fake.hasNowPlayingConsumer(b));

    // The queue and library-change streams follow the same push, finish and drain pattern.
    Support::Channel<RemoteQueueSnapshot> queue = fake.queue(a);
    fake.pushQueue(a, RemoteQueueSnapshot::empty(a));
    fake.finishQueue(a);
    EXPECT_EQ(runTask(drain(std::move(queue))), QList<RemoteQueueSnapshot> {RemoteQueueSnapshot::empty(a)});

    Support::Channel<LibraryChange> changes = fake.libraryChanges();
    EXPECT_TRUE(fake.hasLibraryChangesConsumer());
    fake.pushLibraryChange(LibraryChange::played());
    fake.finishLibraryChanges();
    EXPECT_EQ(runTask(drain(std::move(changes))), QList<LibraryChange> {LibraryChange::played()});
}

// A failure scripted once with an argument hits only the first call whose argument matches x's
// description, while one scripted always hits every call.
TEST(FakeMusicBackendTest, ScriptedFailuresHitOnceOrAlwaysAndOnlyTheirArgument)
{
    FakeMusicBackend fake("fake", "Fake", {});
    const MediaID x(MediaKind::album, QStringLiteral("x"));
    const MediaID y(MediaKind::album, QStringLiteral("y"));
    fake.library.albumTracks.insert(x, {});
    fake.library.albumTracks.insert(y, {});
    fake.fail(Op::tracks, MusicBackendError::unreachable(QStringLiteral("down")),
              FakeMusicBackend::Times::once, x.description());
    fake.fail(Op::outputs, MusicBackendError::notConnected(), FakeMusicBackend::Times::always);

    // y does not match, so it succeeds. The first x call fails, and the second succeeds because
    // the once-failure is used up.
    EXPECT_NO_THROW(runTask(fake.tracks(y, {})));
    EXPECT_THROW(runTask(fake.tracks(x, {})), MusicBackendError);
    EXPECT_NO_THROW(runTask(fake.tracks(x, {})));
    for (int i = 0; i < 2; ++i)
        EXPECT_THROW(runTask(fake.outputs({})), MusicBackendError);
    // Failing calls are logged like the others.
    EXPECT_EQ(fake.callCount(Op::tracks), 3);
    // Three tracks calls (y, the failing x, the passing x) and both failing outputs calls are all
    // counted.
    EXPECT_EQ(fake.callCount(Op::outputs), 2);
}

// Without the bits, createPlaylist and setFavorite fail with the bit each one needs. With the
// bits, the fake keeps the results in library, so later reads see them.
TEST(FakeMusicBackendTest, OptionalOperationsFollowTheCapabilityBits)
{
    FakeMusicBackend without("fake", "Fake", {});
    EXPECT_EQ(unsupportedBits(without.createPlaylist(QStringLiteral("Mix"), {})),
              BackendCapabilities::playlistEditing);
    EXPECT_EQ(unsupportedBits(without.setFavorite(MediaID(MediaKind::artist, "1"), true, {})),
              BackendCapabilities::favorites);
    // The contract's default touches nothing, so the fake logs nothing either.
    EXPECT_TRUE(without.calls().isEmpty());

    // Both bits are set, so the optional calls reach the fake's own code and are logged.
    FakeMusicBackend with("fake", "Fake", BackendCapabilities::playlistEditing | BackendCapabilities::favorites);
    const LibraryArtist artist(MediaID(MediaKind::artist, "1"), "A", std::nullopt, std::nullopt);
    with.library.artists = {artist};

    const LibraryPlaylist created = runTask(with.createPlaylist(QStringLiteral("Mix"), {}));
    EXPECT_EQ(created.name, "Mix");
    const Page<LibraryPlaylist> listed = runTask(with.playlists(PageRequest::first(), {}));
    ASSERT_EQ(listed.items.size(), 1);
    // The playlist that createPlaylist returned is the one later listed, matched by id.
    EXPECT_EQ(listed.items.first().id, created.id);

    runTask(with.setFavorite(artist.id, true, {}));
    // setFavorite is stored per id in favoriteStates, and artists() later reports the flag from
    // there.
    EXPECT_EQ(with.library.favoriteStates.value(artist.id), true);
    EXPECT_EQ(runTask(with.favoriteCount(MediaKind::artist, {})), 1);
    // A kind the source cannot count answers no count; the others still count.
    with.library.uncountedFavoriteKinds = {MediaKind::artist};
    // Listing a kind in uncountedFavoriteKinds makes its count nullopt while album still counts 0;
    // clearing the set restores normal reads.
    EXPECT_EQ(runTask(with.favoriteCount(MediaKind::artist, {})), std::nullopt);
    EXPECT_EQ(runTask(with.favoriteCount(MediaKind::album, {})), 0);
    with.library.uncountedFavoriteKinds.clear();
    EXPECT_EQ(runTask(with.artists(PageRequest::first(), {})).items.first().isFavorite, true);
    // Each successful optional call is logged once.
    EXPECT_EQ(with.callCount(Op::createPlaylist), 1);
    EXPECT_EQ(with.callCount(Op::setFavorite), 1);
}
