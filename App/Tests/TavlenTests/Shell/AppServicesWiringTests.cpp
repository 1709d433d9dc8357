// The hooks the composition root installs between packages, each over real package objects: a
// saved server list reaches the selection, a configured server found at a new address becomes a
// proposal of the settings model, an unreachable Music Assistant server makes the selection give
// it up (after the fallback's own handler), a change of the server in use stops the Sendspin
// session for a restart, a wake makes the selection choose again and the fallback probe at once,
// and a token save that failed with the Settings window closed becomes the player's notice.
#include "Controllers/SendspinController.h"
#include "LibraryBrowser/FailurePhase.h"
#include "LibraryBrowser/LibraryFallbackController.h"
#include "LibraryBrowser/LibrarySourceController.h"
#include "MusicAssistantKit/Discovery/MusicAssistantDiscoveryModel.h"
#include "MusicAssistantKit/Discovery/MusicAssistantSelectionController.h"
#include "MusicAssistantKit/Settings/KeychainQueue.h"
#include "MusicAssistantKit/Settings/MusicAssistantActiveServer.h"
#include "MusicAssistantKit/Settings/MusicAssistantServerStore.h"
#include "MusicAssistantKit/Settings/MusicAssistantSettingsModel.h"
#include "MusicAssistantKitTestSupport/FakeServiceBrowser.h"
#include "MusicAssistantKitTestSupport/InMemoryMusicAssistantTokenStore.h"
#include "MusicBackendKit/MusicBackendError.h"
#include "Shell/AppServices.h"
#include "TavlenTestSupport/FakeSleepWake.h"
#include "TavlenTestSupport/PlayerModelFixture.h"
#include "TavlenTestSupport/RealLibraryObjects.h"
#include "TestSupport/RunTask.h"

#include <gtest/gtest.h>

using MusicAssistantKit::MusicAssistantServerConfiguration;
using MusicAssistantKit::MusicAssistantServerStore;
using MusicAssistantKit::MusicAssistantSettingsModel;
using MusicBackendKit::MusicBackendError;
using TavlenTestSupport::PlayerModelFixture;

namespace {

QCoro::Task<std::optional<MusicAssistantKit::MusicAssistantConnectionTest::Outcome>> wiringNoTest()
{
    co_return std::nullopt;
}

MusicAssistantServerConfiguration wiringServer(const QString& name, const QString& url)
{
    return MusicAssistantServerConfiguration{
        QUuid::createUuid(), name,
        MusicAssistantKit::MusicAssistantServerAddress{QUrl(url), QStringLiteral("server-") + name}, {}};
}

// The real settings model over the fixture's defaults and an in-memory keychain, beside the
// fixture's real selection controller.
class AppServicesWiringTest : public ::testing::Test {
protected:
    ~AppServicesWiringTest() override
    {
        TestSupport::runTask(settings->waitForKeychain());
        settings.reset();
        TestSupport::runPending();
    }

    PlayerModelFixture f;
    std::shared_ptr<MusicAssistantKit::InMemoryMusicAssistantTokenStore::Keychain> keychain =
        std::make_shared<MusicAssistantKit::InMemoryMusicAssistantTokenStore::Keychain>();
    MusicAssistantKit::KeychainQueue queue;
    std::unique_ptr<MusicAssistantSettingsModel> settings = std::make_unique<MusicAssistantSettingsModel>(
        MusicAssistantServerStore(f.defaults), keychain->factory(), [](auto&&...) { return wiringNoTest(); },
        std::make_shared<MusicAssistantKit::MusicAssistantActiveServer>(), nullptr, queue);
};

} // namespace

TEST_F(AppServicesWiringTest, EverySavedListReachesTheSelection)
{
    Tavlen::AppServices::connectSettingsToSelection(*settings, *f.serverSelection);
    MusicAssistantKit::MusicAssistantSelectionController& selection = *f.serverSelection;
    TestSupport::runTask(selection.resolveNow());
    ASSERT_EQ(selection.resolutionCount(), 1);
    settings->appeared();

    // A new server is saved: the selection reads the list again and chooses anew.
    settings->addServer();
    TestSupport::runTask(selection.waitForPending());
    EXPECT_EQ(selection.resolutionCount(), 2);
    // A rename is saved too; the selection relabels without choosing again.
    settings->setName(QStringLiteral("Kitchen"));
    TestSupport::runTask(selection.waitForPending());
    EXPECT_EQ(selection.resolutionCount(), 2);
    EXPECT_EQ(MusicAssistantServerStore(f.defaults).load().at(0).name, QStringLiteral("Kitchen"));
    // Beside a verified server: the new choice probes it (refused here).
    MusicAssistantServerStore(f.defaults).save(
        {wiringServer(QStringLiteral("Studio"), QStringLiteral("http://192.168.1.3:8095"))});
    settings->appeared();
    settings->addServer();
    TestSupport::runTask(selection.waitForPending());
    EXPECT_EQ(selection.resolutionCount(), 3);
    EXPECT_EQ(f.serverInfo.callCount(QUrl(QStringLiteral("http://192.168.1.3:8095"))), 1);
}

TEST_F(AppServicesWiringTest, AConfiguredServerFoundAtANewAddressBecomesAProposal)
{
    const MusicAssistantServerConfiguration kitchen =
        wiringServer(QStringLiteral("Kitchen"), QStringLiteral("http://kitchen:8095"));
    MusicAssistantServerStore(f.defaults).save({kitchen});
    auto browser = std::make_shared<MusicAssistantKitTestSupport::FakeServiceBrowser>();
    MusicAssistantKit::MusicAssistantDiscoveryModel discovery(MusicAssistantServerStore(f.defaults), browser,
                                                              f.serverInfo.fetch(), f.clock(), std::chrono::seconds(3));
    Tavlen::AppServices::connectDiscoveryToSettings(discovery, *settings);
    int saves = 0;
    QObject::connect(settings.get(), &MusicAssistantSettingsModel::serversSaved, [&saves] { ++saves; });

    // The stored address is refused, the announced host answers as the same server.
    f.serverInfo.refuse(kitchen.address.baseURL);
    f.serverInfo.answer(QUrl(QStringLiteral("http://10.0.0.7:8095")),
                        f.serverInfo.info(*kitchen.address.serverID, kitchen.name));
    discovery.start();
    browser->announce(QStringLiteral("10.0.0.7"), 8095);
    ASSERT_TRUE(PlayerModelFixture::waitUntil([&] { return !settings->addressProposals().isEmpty(); }));
    ASSERT_EQ(settings->addressProposals().size(), 1);
    EXPECT_EQ(settings->addressProposals().at(0).url, QUrl(QStringLiteral("http://10.0.0.7:8095")));
    // Only a proposal: the stored address stays until the user confirms it.
    EXPECT_EQ(MusicAssistantServerStore(f.defaults).load().at(0).address.baseURL, kitchen.address.baseURL);
    EXPECT_EQ(saves, 0);
    discovery.stop();
    TestSupport::runPending();
}

TEST(AppServicesWiringFailureTest, OnlyAnUnreachableMusicAssistantServerIsGivenUpAfterTheFallbacksHandler)
{
    struct Case {
        const char* name;
        QString sourceID;
        MusicBackendError error;
        LibraryBrowser::FailurePhase phase;
        bool dropped;
    };
    const QList<Case> cases = {
        {"unreachable while connecting", QStringLiteral("musicAssistant"), MusicBackendError::unreachable(QStringLiteral("gone")),
         LibraryBrowser::FailurePhase::connect, true},
        {"unreachable while browsing", QStringLiteral("musicAssistant"), MusicBackendError::unreachable(QStringLiteral("gone")),
         LibraryBrowser::FailurePhase::browse, true},
        {"unauthorized", QStringLiteral("musicAssistant"), MusicBackendError::unauthorized(),
         LibraryBrowser::FailurePhase::connect, false},
        {"the folder unreachable", QStringLiteral("folder"), MusicBackendError::unreachable(QStringLiteral("gone")),
         LibraryBrowser::FailurePhase::connect, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerModelFixture f;
        TavlenTestSupport::RealLibraryObjects library(f);
        int earlier = 0;
        const auto fallbackHandler = library.sources->onBackendFailure;
        ASSERT_TRUE(fallbackHandler);
        library.sources->onBackendFailure = [&earlier, fallbackHandler](const QString& sourceID,
                                                                        const MusicBackendError& error,
                                                                        LibraryBrowser::FailurePhase phase) {
            ++earlier;
            fallbackHandler(sourceID, error, phase);
        };
        Tavlen::AppServices::connectFailuresToSelection(*library.sources, *f.serverSelection,
                                                        QStringLiteral("musicAssistant"));
        // The failure comes from the source's browser model, as the application's do.
        if (library.sources->selectedID() != c.sourceID)
            library.sources->select(c.sourceID, false);
        ASSERT_TRUE(library.sources->browserModel());
        library.sources->browserModel()->onBackendFailure(c.error, c.phase);
        TestSupport::runTask(f.serverSelection->waitForPending());
        TestSupport::runPending();
        EXPECT_EQ(earlier, 1);
        EXPECT_EQ(f.serverSelection->resolutionCount(), c.dropped ? 1 : 0);
    }
}

TEST(AppServicesWiringWakeTest, AWakeMakesTheSelectionChooseAgainAndTheFallbackProbeAtOnce)
{
    PlayerModelFixture f;
    TavlenTestSupport::RealLibraryObjects library(f);
    TavlenTestSupport::FakeSleepWake sleepWake;
    Tavlen::AppServices::connectWakeToSelection(sleepWake, *f.serverSelection, *library.fallback);
    TestSupport::runTask(f.serverSelection->resolveNow());
    ASSERT_EQ(f.serverSelection->resolutionCount(), 1);

    // Music Assistant fails and stays unreachable: the fallback moves to the folder and retries
    // after 5 s; that retry fails too, so the next waits 10 s.
    f.musicAssistant->fail(MusicBackendKitTestSupport::FakeMusicBackend::Operation::connect,
                           MusicBackendError::unreachable(QStringLiteral("gone")),
                           MusicBackendKitTestSupport::FakeMusicBackend::Times::always);
    library.fallback->report(std::make_exception_ptr(MusicBackendError::unreachable(QStringLiteral("gone"))),
                             QStringLiteral("musicAssistant"));
    TestSupport::runPending();
    f.clock().advance(std::chrono::seconds(5));
    TestSupport::runPending();
    ASSERT_EQ(f.fallbackProbes.count(QStringLiteral("musicAssistant")), 2);
    ASSERT_GT(library.fallback->timerCount(), 0);

    // The wake gives that wait up: the next probe comes as soon as the spacing between probes
    // allows (5 s), not after the 10 s the failures had reached; the selection chooses again.
    sleepWake.wake();
    TestSupport::runTask(f.serverSelection->waitForPending());
    EXPECT_EQ(f.serverSelection->resolutionCount(), 2);
    f.clock().advance(std::chrono::seconds(5));
    TestSupport::runPending();
    EXPECT_EQ(f.fallbackProbes.count(QStringLiteral("musicAssistant")), 3);
    TestSupport::runPending();
}

TEST(AppServicesWiringSendspinTest, OnlyAChangeOfServerStopsTheSendspinSessionForARestart)
{
    PlayerModelFixture f;
    Tavlen::SendspinController sendspin(*f.sendspin, f.musicAssistantServer.backend, f.defaults, QStringLiteral("Studio"),
                                        QStringLiteral("1.2"), std::make_shared<TavlenTestSupport::FakeSleepWake>(),
                                        std::chrono::milliseconds(0));
    Tavlen::AppServices::connectSelectionToSendspin(*f.serverSelection, sendspin);
    sendspin.start();
    f.musicAssistantServer.connect();
    TestSupport::runPending();
    ASSERT_EQ(f.sendspinSessions.calls().size(), 1);
    const auto restarts = [&f] { return f.sendspinSessions.calls().count(QStringLiteral("stop restart")); };

    // None to Kitchen is a change of server: the session stops for a restart.
    const MusicAssistantServerConfiguration kitchen =
        wiringServer(QStringLiteral("Kitchen"), QStringLiteral("http://192.168.1.2:8095"));
    f.serverInfo.answer(kitchen.address.baseURL, f.serverInfo.info(*kitchen.address.serverID, kitchen.name));
    MusicAssistantServerStore(f.defaults).save({kitchen});
    ASSERT_EQ(TestSupport::runTask(f.serverSelection->resolveNow()), kitchen);
    TestSupport::runPending();
    EXPECT_EQ(restarts(), 1);
    // Choosing Kitchen again changes nothing, so no stop goes out.
    ASSERT_EQ(TestSupport::runTask(f.serverSelection->resolveNow()), kitchen);
    TestSupport::runPending();
    EXPECT_EQ(restarts(), 1);
    sendspin.shutdown();
    TestSupport::runPending();
}

// A token save that fails with the Settings window closed (the save its closing made) reaches the
// player as a notice, with the keyring's reason as its detail.
TEST_F(AppServicesWiringTest, ATokenNotSavedAsTheSettingsCloseIsPostedAsANotice)
{
    Tavlen::AppServices::connectTokenFailuresToNotices(*settings, *f.model);
    MusicAssistantServerStore(f.defaults).save(
        {wiringServer(QStringLiteral("Kitchen"), QStringLiteral("http://kitchen:8095"))});
    settings->appeared();
    TestSupport::runTask(settings->waitForKeychain());
    keychain->setFailure(MusicAssistantKit::InMemoryMusicAssistantTokenStore::Operation::save, 19);

    settings->setTokenText(QStringLiteral("typed"));
    settings->disappeared();
    TestSupport::runTask(settings->waitForKeychain());
    ASSERT_TRUE(f.model->notice());
    EXPECT_EQ(f.model->notice()->text, Tavlen::AppServices::tokenNotSavedNotice());
    EXPECT_EQ(f.model->notice()->detail, QStringLiteral("The keyring refused the request (unknown error, status 19)."));
}
