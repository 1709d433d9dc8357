// The outputs' controller follows the Music Assistant backend's own activity stream: an empty list while
// no server is connected, then the connected server's players, then empty again once it
// disconnects.
#include "Controllers/OutputsController.h"
#include "TavlenTestSupport/PlayerModelFixture.h"

#include <gtest/gtest.h>

using MusicBackendKit::NowPlaying;
using MusicBackendKit::OutputActivity;
using MusicBackendKit::OutputDevice;
using TavlenTestSupport::PlayerModelFixture;

TEST(MusicAssistantActivityTest, TheModelTakesTheBackendsActivityStream)
{
    PlayerModelFixture f;
    f.model->outputs().watchPlaybackActivity();
    TestSupport::runPending();
    EXPECT_TRUE(f.model->outputs().activity().isEmpty());
    EXPECT_TRUE(f.model->outputs().activityAfterConnect());

    const QList<OutputActivity> kitchen{OutputActivity(OutputDevice::ID(QStringLiteral("kitchen")),
                                                       QStringLiteral("kitchen"), NowPlaying::State::playing,
                                                       std::nullopt, std::nullopt)};
    ASSERT_TRUE(f.serverReports(kitchen));
    EXPECT_EQ(f.model->outputs().selectedOutput(), OutputDevice::ID(QStringLiteral("kitchen")));

    f.musicAssistantServer.disconnect();
    EXPECT_TRUE(f.waitUntil([&] {
        TestSupport::runPending();
        return f.model->outputs().activity().isEmpty();
    }));
    EXPECT_TRUE(f.model->outputs().activityAfterConnect());
}
