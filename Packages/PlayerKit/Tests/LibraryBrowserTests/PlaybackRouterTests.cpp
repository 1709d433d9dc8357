// The router's choice of backend per output, feed and command.
#include "LibraryBrowser/PlaybackRouter.h"
#include "LibraryBrowser/ThisMacFeedState.h"
#include "MusicBackendKitTestSupport/FakeMusicBackend.h"

#include <gtest/gtest.h>

using namespace LibraryBrowser;
using MusicBackendKit::BackendCapabilities;
using MusicBackendKit::OutputDevice;
using MusicBackendKit::TransportCommand;
using MusicBackendKitTestSupport::FakeMusicBackend;

namespace {

// One row of the parameter table: whether the output is this Mac, which feed this Mac plays, the
// command sent, and whether the local backend must be chosen. The name generator at the end of the
// instantiation turns id into the test name.
struct PlaybackRouterCase {
    const char* id;
    bool thisMac;
    ThisMacFeed feed;
    TransportCommand command;
    bool expectsLocal;
};

class PlaybackRouterTest : public testing::TestWithParam<PlaybackRouterCase> {};

} // namespace

TEST_P(PlaybackRouterTest, PicksTheBackendOfTheOutputAndCommand)
{
    const PlaybackRouterCase& c = GetParam();
    // The two fakes are distinct instances with different capabilities, so the chosen backend can
    // be told apart by pointer identity alone.
    auto local = std::make_shared<FakeMusicBackend>("folder", "Music Folder", BackendCapabilities::localOutput);
    auto remote = std::make_shared<FakeMusicBackend>("musicAssistant", "Music Assistant",
                                                     BackendCapabilities::remoteOutputs);
    auto feed = std::make_shared<ThisMacFeedState>();
    feed->setFeed(c.feed);
    const PlaybackRouter router(local, remote, feed);
    // Any id other than thisMacID counts as a remote output here.
    const OutputDevice::ID output = c.thisMac ? OutputDevice::thisMacID() : OutputDevice::ID("kitchen");

    const auto chosen = router.backend(output, c.command);

    // Raw pointers are compared, so the router must return one of the two instances it was built
    // with.
    EXPECT_EQ(chosen.get(), c.expectsLocal ? local.get() : remote.get());
}

// The table encodes the rule. A remote output gets the remote backend for every command and feed.
// For this Mac, a local feed gets the local backend. With a streamed feed, play, next and seek go
// remote, but volume and balance stay local.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlaybackRouterTest,
    testing::Values(
        PlaybackRouterCase{"thisMacLocalPlay", true, ThisMacFeed::local, TransportCommand::play(), true},
        PlaybackRouterCase{"thisMacLocalVolume", true, ThisMacFeed::local, TransportCommand::setVolume(0.5f), true},
        PlaybackRouterCase{"thisMacStreamPlay", true, ThisMacFeed::musicAssistant, TransportCommand::play(), false},
        PlaybackRouterCase{"thisMacStreamNext", true, ThisMacFeed::musicAssistant, TransportCommand::next(), false},
        PlaybackRouterCase{"thisMacStreamSeek", true, ThisMacFeed::musicAssistant, TransportCommand::seek(3), false},
        PlaybackRouterCase{"thisMacStreamVolume", true, ThisMacFeed::musicAssistant,
                           TransportCommand::setVolume(0.5f), true},
        PlaybackRouterCase{"thisMacStreamBalance", true, ThisMacFeed::musicAssistant,
                           TransportCommand::setBalance(0.5f), true},
        PlaybackRouterCase{"remotePlay", false, ThisMacFeed::local, TransportCommand::play(), false},
        PlaybackRouterCase{"remoteVolume", false, ThisMacFeed::local, TransportCommand::setVolume(0.5f), false},
        PlaybackRouterCase{"remoteBalanceDuringStream", false, ThisMacFeed::musicAssistant,
                           TransportCommand::setBalance(0.5f), false}),
    [](const testing::TestParamInfo<PlaybackRouterCase>& info) { return std::string(info.param.id); });

// No setFeed is called before the first check, so a fresh ThisMacFeedState routes this Mac to the
// local backend. The router reads the shared feed at each call rather than at construction, so
// changing the feed later flips this Mac to remote. The remote output stays remote either way.
TEST(PlaybackRouterFeedTest, FollowsTheFeedAsItChanges)
{
    auto local = std::make_shared<FakeMusicBackend>("folder", "Music Folder", BackendCapabilities::localOutput);
    auto remote = std::make_shared<FakeMusicBackend>("musicAssistant", "Music Assistant",
                                                     BackendCapabilities::remoteOutputs);
    auto feed = std::make_shared<ThisMacFeedState>();
    const PlaybackRouter router(local, remote, feed);

    EXPECT_EQ(router.backend(OutputDevice::thisMacID()).get(), local.get());
    feed->setFeed(ThisMacFeed::musicAssistant);
    EXPECT_EQ(router.backend(OutputDevice::thisMacID()).get(), remote.get());
    EXPECT_EQ(router.backend(OutputDevice::ID("kitchen")).get(), remote.get());
}
