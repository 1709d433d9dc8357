// The Music Assistant settings model behind the player model's settings port: the adapter
// forwards to the real model, and the hook the launch installs carries a saved list to the
// server selection.
#include "Adapters/MusicAssistantSettingsAdapter.h"
#include "AudioCore/Output/NullOutput.h"
#include "MusicAssistantKit/Settings/KeychainQueue.h"
#include "MusicAssistantKit/Settings/MusicAssistantActiveServer.h"
#include "MusicAssistantKit/Settings/MusicAssistantSettingsModel.h"
#include "MusicAssistantKitTestSupport/InMemoryMusicAssistantTokenStore.h"
#include "Shell/PlayerModelWiring.h"
#include "Support/InMemoryDefaults.h"
#include "Support/SystemClock.h"
#include "TavlenTestSupport/PlayerModelFixture.h"
#include "TestSupport/RunTask.h"

#include <QThreadPool>

#include <gtest/gtest.h>

using MusicAssistantKit::MusicAssistantServerConfiguration;
using MusicAssistantKit::MusicAssistantServerStore;
using MusicAssistantKit::MusicAssistantSettingsModel;

namespace {

// Connection-test function for the model: a task that completes at once with no outcome, so no
// test run here ever yields a result.
QCoro::Task<std::optional<MusicAssistantKit::MusicAssistantConnectionTest::Outcome>> settingsAdapterNoTest()
{
    co_return std::nullopt;
}

// The real settings model over in-memory defaults and keychain, behind the adapter.
class SettingsAdapterTest : public ::testing::Test {
protected:
    // Keychain work is awaited while the model still exists. The adapter is then dropped before
    // the model it forwards to, and queued events are run last.
    ~SettingsAdapterTest() override
    {
        TestSupport::runTask(model->waitForKeychain());
        adapter.reset();
        model.reset();
        TestSupport::runPending();
    }

    Support::InMemoryDefaults defaults;
    std::shared_ptr<MusicAssistantKit::InMemoryMusicAssistantTokenStore::Keychain> keychain =
        std::make_shared<MusicAssistantKit::InMemoryMusicAssistantTokenStore::Keychain>();
    // The model takes this queue by reference. Being declared before the model, it is destroyed
    // after it.
    MusicAssistantKit::KeychainQueue queue;
    // The real settings model over in-memory defaults and an in-memory keychain, with a fresh
    // active-server object and no discovery.
    std::shared_ptr<MusicAssistantSettingsModel> model = std::make_shared<MusicAssistantSettingsModel>(
        MusicAssistantServerStore(defaults), keychain->factory(),
        [](auto&&...) { return settingsAdapterNoTest(); },
        std::make_shared<MusicAssistantKit::MusicAssistantActiveServer>(), nullptr, queue);
    std::unique_ptr<Tavlen::MusicAssistantSettingsAdapter> adapter =
        std::make_unique<Tavlen::MusicAssistantSettingsAdapter>(model);
};

} // namespace

TEST_F(SettingsAdapterTest, AServerEditReachesTheLaunchHook)
{
    // The player-model fixture installs the launch hook; the test hands that same hook to the
    // adapter.
    TavlenTestSupport::PlayerModelFixture f;
    ASSERT_TRUE(f.musicAssistantSettings->onServersChanged);
    adapter->setOnServersChanged(f.musicAssistantSettings->onServersChanged);
    model->appeared();
    EXPECT_EQ(f.serverSelection->edits, 0);
    // Each save the model makes afterwards, adding a server and then renaming it, counts one edit
    // on the fixture's server selection and no drop.
    model->addServer();
    EXPECT_EQ(f.serverSelection->edits, 1);
    model->setName(QStringLiteral("Kitchen"));
    EXPECT_EQ(f.serverSelection->edits, 2);
    EXPECT_EQ(f.serverSelection->drops, 0);
}

TEST_F(SettingsAdapterTest, AMovedServerBecomesAProposal)
{
    const MusicAssistantServerConfiguration kitchen{
        QUuid::createUuid(), QStringLiteral("Kitchen"),
        MusicAssistantKit::MusicAssistantServerAddress{QUrl("http://kitchen:8095"), QStringLiteral("s1")}, {}};
    // The server is saved to the same defaults the model's store uses before the discovered
    // address arrives.
    MusicAssistantServerStore(defaults).save({kitchen});
    int saves = 0;
    adapter->setOnServersChanged([&saves] { ++saves; });
    // A new address reported for a stored server only becomes a proposal. The stored address stays
    // put and the save hook does not fire.
    adapter->adoptDiscoveredAddress(QUrl("http://10.0.0.7:8095"), kitchen.id, QStringLiteral("s1"));
    ASSERT_EQ(model->addressProposals().size(), 1);
    EXPECT_EQ(model->addressProposals().at(0).url, QUrl("http://10.0.0.7:8095"));
    EXPECT_EQ(MusicAssistantServerStore(defaults).load().at(0).address.baseURL, QUrl("http://kitchen:8095"));
    EXPECT_EQ(saves, 0);
}

TEST(SettingsStandardTest, TheStandardModelHasTheSettingsModelBehindItsPort)
{
    Tavlen::WiringOptions options;
    // The standard player model is built with a null audio output, so no real device is opened.
    options.outputFactory = [] {
        return std::unique_ptr<AudioCore::OutputBackend>(
            std::make_unique<AudioCore::NullOutput>(Support::SystemClock::shared(), Support::SystemClock::shared()));
    };
    std::unique_ptr<Tavlen::PlayerModel> model = Tavlen::PlayerModel::makeStandard(options);
    ASSERT_NE(model->musicAssistantSettings(), nullptr);
    // The port is expected to be the adapter, and to wrap the very settings model the player
    // exposes.
    auto* adapter = dynamic_cast<Tavlen::MusicAssistantSettingsAdapter*>(model->musicAssistantSettingsPort());
    ASSERT_NE(adapter, nullptr);
    EXPECT_EQ(adapter->model(), model->musicAssistantSettings());
    EXPECT_TRUE(model->musicAssistantSettings()->servers().isEmpty());
    // Teardown: run pending work, wait for the global pool's threads, then run what they posted.
    model.reset();
    TestSupport::runPending();
    QThreadPool::globalInstance()->waitForDone();
    TestSupport::runPending();
}
