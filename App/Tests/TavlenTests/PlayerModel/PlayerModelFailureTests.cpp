// Playback and backend failures as notices and log lines.
#include "TavlenTestSupport/PlayerModelFixture.h"

#include "AudioCore/PlaybackFailure.h"
#include "MusicBackendKit/MusicBackendError.h"
#include "Support/CancelledError.h"
#include "Support/UserFacingError.h"
#include "TestSupport/LogCapture.h"

#include <stdexcept>

#include <gtest/gtest.h>

using AudioCore::PlaybackFailure;
using MusicBackendKit::MusicBackendError;
using MusicBackendKit::OutputDevice;
using TavlenTestSupport::PlayerModelFixture;

namespace {

// One playback failure: whether it names a track, how many failures came in a row, and whether the
// player skipped ahead. Also the notice text and log line expected.
struct PlayerModelPlaybackFailureCase {
    const char* id;
    bool hasTrack;
    int consecutive;
    bool skipped;
    const char* text;
    const char* logLine;
};

class PlayerModelPlaybackFailureTest : public testing::TestWithParam<PlayerModelPlaybackFailureCase> {};

} // namespace

// Builds the failure, shows it, then checks the notice and log line. On a miss, the captured log
// is printed.
TEST_P(PlayerModelPlaybackFailureTest, NoticeAndLogLine)
{
    const PlayerModelPlaybackFailureCase& c = GetParam();
    PlayerModelFixture f;
    TestSupport::LogCapture log;
    PlaybackFailure failure;
    if (c.hasTrack) {
        // A default track titled "Song" stands for the failed track.
        failure.track = AudioCore::Track();
        failure.track->title = QStringLiteral("Song");
    }
    failure.message = QStringLiteral("The file is damaged.");
    failure.consecutiveFailures = c.consecutive;
    failure.skipped = c.skipped;

    f.model->showPlaybackFailure(failure);

    ASSERT_TRUE(f.model->notice());
    EXPECT_EQ(f.model->notice()->text, QString::fromUtf8(c.text));
    EXPECT_EQ(f.model->notice()->detail, QStringLiteral("The file is damaged."));
    // The notice is stamped from the fixture's clock, so it equals now exactly.
    EXPECT_EQ(f.model->notice()->shownAt, f.clock().now());
    EXPECT_TRUE(log.contains(QString::fromUtf8(c.logLine))) << log.lines().join('\n').toStdString();
}

// A skipped failure names the track even after three in a row. A stopping failure with three in a
// row counts them instead. With no track the notice says "this track" and the log shows "-". Every
// log line keeps the track title and message.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlayerModelPlaybackFailureTest,
    testing::Values(PlayerModelPlaybackFailureCase{"skipped", true, 1, true, "Could not play Song",
                                        "could not play Song: The file is damaged."},
                    PlayerModelPlaybackFailureCase{"threeStopped", true, 3, false, "Could not play 3 tracks",
                                        "could not play Song: The file is damaged."},
                    PlayerModelPlaybackFailureCase{"threeSkipped", true, 3, true, "Could not play Song",
                                        "could not play Song: The file is damaged."},
                    PlayerModelPlaybackFailureCase{"noTrack", false, 1, false, "Could not play this track",
                                        "could not play -: The file is damaged."}),
    [](const testing::TestParamInfo<PlayerModelPlaybackFailureCase>& info) { return std::string(info.param.id); });

namespace {

// A backend error held as an exception_ptr, so any thrown type can be fed in.
struct PlayerModelBackendFailureCase {
    const char* id;
    std::exception_ptr error;
    const char* text;
    std::optional<QString> detail;
    const char* logLine;
};

class PlayerModelBackendFailureTest : public testing::TestWithParam<PlayerModelBackendFailureCase> {};

} // namespace

// Shows the backend failure, then checks notice text, detail and log line.
TEST_P(PlayerModelBackendFailureTest, NoticeAndLogLine)
{
    const PlayerModelBackendFailureCase& c = GetParam();
    PlayerModelFixture f;
    TestSupport::LogCapture log;

    f.model->showBackendFailure(c.error);

    ASSERT_TRUE(f.model->notice());
    EXPECT_EQ(f.model->notice()->text, QString::fromUtf8(c.text));
    EXPECT_EQ(f.model->notice()->detail, c.detail);
    EXPECT_TRUE(log.contains(QString::fromUtf8(c.logLine))) << log.lines().join('\n').toStdString();
}

// MusicBackendError kinds show their own message as the text, with no detail. Any other error,
// including a plain std::runtime_error, shows "Could not play" with its message as detail. Every
// log line has a "backend: " prefix.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlayerModelBackendFailureTest,
    testing::Values(
        PlayerModelBackendFailureCase{"unknownOutput",
                           std::make_exception_ptr(MusicBackendError::unknownOutput(OutputDevice::ID("gone"))),
                           "That output is not available.", std::nullopt, "backend: That output is not available."},
        PlayerModelBackendFailureCase{"notConnected", std::make_exception_ptr(MusicBackendError::notConnected()),
                           "Not connected to the music source.", std::nullopt,
                           "backend: Not connected to the music source."},
        PlayerModelBackendFailureCase{"otherError", std::make_exception_ptr(Support::PlainError("The network is down.")),
                           "Could not play", QStringLiteral("The network is down."),
                           "backend: The network is down."},
        PlayerModelBackendFailureCase{"standardError", std::make_exception_ptr(std::runtime_error("socket closed")),
                           "Could not play", QStringLiteral("socket closed"), "backend: socket closed"}),
    [](const testing::TestParamInfo<PlayerModelBackendFailureCase>& info) { return std::string(info.param.id); });

// A cancellation shows no notice and writes no line under the playback log category.
TEST(PlayerModelFailureTest, ACancellationIsSilent)
{
    PlayerModelFixture f;
    TestSupport::LogCapture log;

    f.model->showBackendFailure(std::make_exception_ptr(Support::CancelledError()));

    EXPECT_EQ(f.model->notice(), std::nullopt);
    EXPECT_TRUE(log.lines().filter(QStringLiteral("co.quorbel.tavlen.Playback")).isEmpty());
}
