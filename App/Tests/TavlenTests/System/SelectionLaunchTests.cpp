// The launch steps of the server selection: the change hook is installed before the selection
// starts, the launch connection lets the selection choose first, and the standard model starts
// headless over the real selection, discovery and system adapters without a system bus.
#include "AudioCore/Output/NullOutput.h"
#include "MusicAssistantKit/Discovery/MusicAssistantDiscoveryModel.h"
#include "MusicAssistantKit/Discovery/MusicAssistantSelectionController.h"
#include "MusicAssistantKit/Discovery/WiFiNetworkProvider.h"
#include "Shell/PlayerModelWiring.h"
#include "Support/SystemClock.h"
#include "TavlenTestSupport/PlayerModelFixture.h"
#include "TestSupport/RunTask.h"

#include <QThreadPool>

#include <gtest/gtest.h>

using MusicAssistantKit::MusicAssistantServerConfiguration;
using SelectionLaunchOperation = MusicBackendKitTestSupport::FakeMusicBackend::Operation;
using TavlenTestSupport::PlayerModelFixture;

namespace {

MusicAssistantServerConfiguration selectionLaunchServer(const QString& name)
{
    MusicAssistantServerConfiguration configuration;
    configuration.id = QUuid::createUuid();
    configuration.name = name;
    configuration.address.baseURL = QUrl(QStringLiteral("http://192.168.1.2:8095"));
    configuration.address.serverID = QStringLiteral("server-") + name;
    return configuration;
}

} // namespace

TEST(SelectionLaunchTest, TheChangeHookIsInPlaceAndTheSelectionStartsOnce)
{
    PlayerModelFixture f;
    TestSupport::runPending();
    EXPECT_EQ(f.serverSelection->starts, 1);
    ASSERT_TRUE(f.serverSelection->onChange);
    // Without a verified server the launch neither connects nor asks for a choice.
    EXPECT_EQ(f.serverSelection->resolutions, 0);

    // A change from one server to another is handled as a change of server: its notice names it.
    f.serverSelection->onChange(selectionLaunchServer(QStringLiteral("Kitchen")),
                                selectionLaunchServer(QStringLiteral("Studio")));
    ASSERT_TRUE(f.model->notice());
    EXPECT_EQ(f.model->notice()->text, QStringLiteral("Music Assistant: Studio"));
}

TEST(SelectionLaunchTest, TheLaunchConnectionLetsTheSelectionChooseFirst)
{
    PlayerModelFixture::LaunchSetup setup;
    setup.verifiedServer = true;
    PlayerModelFixture f({}, setup);
    TestSupport::runPending();
    EXPECT_EQ(f.serverSelection->resolutions, 1);
    EXPECT_EQ(f.musicAssistant->callsOf(SelectionLaunchOperation::connect).size(), 1);
}

TEST(SelectionLaunchTest, StandardModelStartsHeadlessOverTheRealSelection)
{
    Tavlen::WiringOptions options;
    options.outputFactory = [] {
        return std::unique_ptr<AudioCore::OutputBackend>(
            std::make_unique<AudioCore::NullOutput>(Support::SystemClock::shared(), Support::SystemClock::shared()));
    };
    // No system bus here: the Wi-Fi read and the network events give up at once.
    std::unique_ptr<Tavlen::PlayerModel> model = Tavlen::PlayerModel::makeStandard(options);
    TestSupport::runPending();

    MusicAssistantKit::MusicAssistantSelectionController* selection = model->musicAssistantSelection();
    ASSERT_NE(selection, nullptr);
    ASSERT_NE(model->musicAssistantDiscovery(), nullptr);
    ASSERT_NE(model->wifiNetwork(), nullptr);
    EXPECT_EQ(model->wifiNetwork()->currentSSID(), std::nullopt);

    // No server is stored: the real selection decides none.
    EXPECT_EQ(TestSupport::runTask(selection->resolveNow()), std::nullopt);
    EXPECT_TRUE(selection->hasDecision());
    EXPECT_EQ(selection->reasonText(), QStringLiteral("No Music Assistant server tested yet"));

    // A search over the service browser without a daemon stays silent.
    model->musicAssistantDiscovery()->start();
    TestSupport::runPending();
    model->musicAssistantDiscovery()->stop();

    model.reset();
    TestSupport::runPending();
    // The search's teardown runs on a worker; bounded.
    EXPECT_TRUE(QThreadPool::globalInstance()->waitForDone(10000));
    TestSupport::runPending();
}
