// The Now Playing values: the info entries built from a snapshot, artwork validation and the
// bookkeeping of remote command handlers.
#include "AudioCore/NowPlaying/NowPlayingArtwork.h"
#include "AudioCore/NowPlaying/NowPlayingInfoBuilder.h"
#include "AudioCore/NowPlaying/RemoteCommandTargets.h"
#include "NowPlayingTestImages.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace AudioCore;

namespace {

// One parameter row: a readable test name, the snapshot state and the playback rate expected for
// that state.
struct InfoCase {
    const char* id;
    PlaybackState state;
    double rate;
};

class NowPlayingInfoRate : public testing::TestWithParam<InfoCase> {};

// Each field is copied from the snapshot; only the rate depends on the state. It is one for
// playing and zero for paused, loading and stopped.
TEST_P(NowPlayingInfoRate, IsOneOnlyWhilePlaying)
{
    const NowPlayingSnapshot snapshot{QStringLiteral("Song"), QStringLiteral("Band"),
                                      QStringLiteral("Album"), 215.5, 12.25, GetParam().state};
    const NowPlayingInfo info = NowPlayingInfoBuilder::info(snapshot);

    EXPECT_EQ(info.title, QStringLiteral("Song"));
    EXPECT_EQ(info.artist, QStringLiteral("Band"));
    EXPECT_EQ(info.albumTitle, QStringLiteral("Album"));
    EXPECT_EQ(info.playbackDuration, 215.5);
    EXPECT_EQ(info.elapsedPlaybackTime, 12.25);
    EXPECT_EQ(info.playbackRate, GetParam().rate);
    EXPECT_EQ(info.defaultPlaybackRate, 1.0);
    EXPECT_EQ(info.mediaType, 1u);
    EXPECT_FALSE(info.artwork);
}

// Each instance is named after its row's id.
INSTANTIATE_TEST_SUITE_P(States, NowPlayingInfoRate,
                         testing::Values(InfoCase{"playing", PlaybackState::playing, 1.0},
                                         InfoCase{"paused", PlaybackState::paused, 0.0},
                                         InfoCase{"loading", PlaybackState::loading, 0.0},
                                         InfoCase{"stopped", PlaybackState::stopped, 0.0}),
                         [](const auto& info) { return std::string(info.param.id); });

TEST(NowPlayingInfoBuilder, LeavesTheAlbumOutWhenThereIsNone)
{
    // An empty artist and no album; the missing album stays missing instead of becoming an empty
    // title.
    const NowPlayingInfo info = NowPlayingInfoBuilder::info(
        {QStringLiteral("Song"), QString(), std::nullopt, 10, 0, PlaybackState::playing});
    EXPECT_FALSE(info.albumTitle);
}

TEST(NowPlayingArtwork, KeepsDecodableBytesWithTheirSize)
{
    const QByteArray png = NowPlayingTestImages::png(QSize(30, 20));
    // make gives artwork only for bytes that decode; the result reports those bytes, the pixel
    // size, the format name and the decoded image.
    const auto artwork = NowPlayingArtwork::make(png);

    ASSERT_TRUE(artwork);
    EXPECT_EQ(artwork->bytes(), png);
    EXPECT_EQ(artwork->pixelSize(), QSize(30, 20));
    EXPECT_EQ(artwork->format(), QByteArray("png"));
    EXPECT_EQ(artwork->image().size(), QSize(30, 20));
}

TEST(NowPlayingArtwork, RefusesWhatDoesNotDecodeOrIsTooLarge)
{
    EXPECT_FALSE(NowPlayingArtwork::make(QByteArray()));
    EXPECT_FALSE(NowPlayingArtwork::make(QByteArray("definitely not an image")));
    // A header that declares zero width is refused, even though its chunk checksum is valid.
    EXPECT_FALSE(NowPlayingArtwork::make(NowPlayingTestImages::pngDeclaring(0, 10)));
    // A header declaring 9000 pixels of width over 1x1 pixel data is refused as well.
    EXPECT_FALSE(NowPlayingArtwork::make(NowPlayingTestImages::pngDeclaring(9000, 10)));
    // Images that would decode, refused for their size alone.
    EXPECT_FALSE(NowPlayingArtwork::make(NowPlayingTestImages::png(QSize(8193, 1))));
    EXPECT_FALSE(NowPlayingArtwork::make(NowPlayingTestImages::png(QSize(1, 8193))));
    // 8192 is the largest side these cases accept; one pixel more on either side is refused.
    EXPECT_TRUE(NowPlayingArtwork::make(NowPlayingTestImages::png(QSize(8192, 1))));
}

TEST(RemoteCommandTargets, DispatchesOnlyEnabledCommandsToTheirHandlers)
{
    RemoteCommandTargets targets;
    QList<std::optional<double>> seen;
    const RemoteCommandToken token =
        targets.add(RemoteCommand::changePlaybackPosition, [&](const RemoteCommandEvent& event) {
            seen.append(event.positionTime);
            return RemoteCommandStatus::success;
        });

    // A command that has a handler is still refused until it is enabled.
    EXPECT_EQ(targets.dispatch(RemoteCommand::changePlaybackPosition, {42.0}),
              RemoteCommandStatus::commandFailed);
    // setEnabled reports whether the flag changed: true the first time, false when it was already
    // enabled.
    EXPECT_TRUE(targets.setEnabled(RemoteCommand::changePlaybackPosition, true));
    EXPECT_FALSE(targets.setEnabled(RemoteCommand::changePlaybackPosition, true));
    EXPECT_EQ(targets.dispatch(RemoteCommand::changePlaybackPosition, {42.0}),
              RemoteCommandStatus::success);
    EXPECT_EQ(seen, (QList<std::optional<double>>{42.0}));

    // After removal by its token no handler is left, and dispatch fails again.
    targets.remove(RemoteCommand::changePlaybackPosition, token);
    EXPECT_EQ(targets.handlerCount(RemoteCommand::changePlaybackPosition), 0);
    EXPECT_EQ(targets.dispatch(RemoteCommand::changePlaybackPosition, {1.0}),
              RemoteCommandStatus::commandFailed);
}

TEST(RemoteCommandTargets, AFailingHandlerFailsTheCommand)
{
    RemoteCommandTargets targets;
    targets.setEnabled(RemoteCommand::play, true);
    targets.add(RemoteCommand::play, [](const auto&) { return RemoteCommandStatus::success; });
    // With two handlers, one failure fails the dispatch even though the other handler succeeded.
    targets.add(RemoteCommand::play,
                [](const auto&) { return RemoteCommandStatus::commandFailed; });
    EXPECT_EQ(targets.dispatch(RemoteCommand::play, {}), RemoteCommandStatus::commandFailed);
}

} // namespace
