// The outputs' controller over the real server selection: the change hook is installed before the
// selection starts, a change of server is handled as one, the launch connection lets the selection
// choose first, and an edited list is read again and chosen anew.
#include "MusicAssistantKit/Discovery/MusicAssistantSelectionController.h"
#include "MusicAssistantKit/Settings/MusicAssistantServerStore.h"
#include "TavlenTestSupport/PlayerModelFixture.h"
#include "TestSupport/RunTask.h"

#include <gtest/gtest.h>

using MusicAssistantKit::MusicAssistantServerConfiguration;
using MusicAssistantKit::MusicAssistantServerStore;
using SelectionOperation = MusicBackendKitTestSupport::FakeMusicBackend::Operation;
using TavlenTestSupport::PlayerModelFixture;

namespace {

MusicAssistantServerConfiguration selectionServer(const QString& name, const QString& url)
{
    MusicAssistantServerConfiguration configuration;
    configuration.id = QUuid::createUuid();
    configuration.name = name;
    configuration.address.baseURL = QUrl(url);
    configuration.address.serverID = QStringLiteral("server-") + name;
    return configuration;
}

} // namespace

TEST(ServerSelectionTest, TheSelectionStartsOnceAndAChangeOfServerIsHandledAsOne)
{
    PlayerModelFixture f;
    TestSupport::runPending();
    EXPECT_EQ(f.networkChanges.callCount(), 1);
    // Without a verified server the launch neither connects nor asks for a choice.
    EXPECT_EQ(f.serverSelection->resolutionCount(), 0);

    // Kitchen answers and is chosen.
    const MusicAssistantServerConfiguration kitchen =
        selectionServer(QStringLiteral("Kitchen"), QStringLiteral("http://192.168.1.2:8095"));
    const MusicAssistantServerConfiguration studio =
        selectionServer(QStringLiteral("Studio"), QStringLiteral("http://192.168.1.3:8095"));
    f.serverInfo.answer(kitchen.address.baseURL, f.serverInfo.info(*kitchen.address.serverID, kitchen.name));
    f.serverInfo.answer(studio.address.baseURL, f.serverInfo.info(*studio.address.serverID, studio.name));
    MusicAssistantServerStore(f.defaults).save({kitchen});
    ASSERT_EQ(TestSupport::runTask(f.serverSelection->resolveNow()), kitchen);
    TestSupport::runPending();

    // The list now holds Studio alone: the change from Kitchen is a change of server, its notice
    // names the new one.
    MusicAssistantServerStore(f.defaults).save({studio});
    f.serverSelection->serversEdited();
    TestSupport::runTask(f.serverSelection->waitForPending());
    TestSupport::runPending();
    ASSERT_TRUE(f.model->notice());
    EXPECT_EQ(f.model->notice()->text, QStringLiteral("Music Assistant: Studio"));
}

TEST(ServerSelectionTest, TheLaunchConnectionLetsTheSelectionChooseFirst)
{
    PlayerModelFixture::LaunchSetup setup;
    setup.verifiedServer = true;
    PlayerModelFixture f({}, setup);
    TestSupport::runPending();
    EXPECT_EQ(f.serverSelection->resolutionCount(), 1);
    EXPECT_EQ(f.musicAssistant->callsOf(SelectionOperation::connect).size(), 1);
}

TEST(ServerSelectionTest, AnEditedListIsReadAgainAndChosenAnew)
{
    PlayerModelFixture f;
    MusicAssistantKit::MusicAssistantSelectionController& selection = *f.serverSelection;
    TestSupport::runTask(selection.resolveNow());
    ASSERT_EQ(selection.resolutionCount(), 1);
    EXPECT_FALSE(selection.current().has_value());

    // A verified server is saved: the edit makes the controller probe it (refused here).
    MusicAssistantServerStore(f.defaults).save(
        {selectionServer(QStringLiteral("Kitchen"), QStringLiteral("http://192.168.1.2:8095"))});
    selection.serversEdited();
    TestSupport::runTask(selection.waitForPending());
    EXPECT_EQ(selection.resolutionCount(), 2);
    EXPECT_FALSE(f.serverInfo.calls().isEmpty());
    TestSupport::runPending();
}
