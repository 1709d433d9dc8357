// The player model's server-selection port over the real selection controller: a saved server
// list makes the controller read the list again and choose anew.
#include "Adapters/ServerSelectionAdapter.h"

#include "MusicAssistantKit/Discovery/MusicAssistantSelectionController.h"
#include "MusicAssistantKit/Discovery/MusicAssistantServerSelector.h"
#include "MusicAssistantKit/Settings/MusicAssistantActiveServer.h"
#include "MusicAssistantKit/Settings/MusicAssistantServerStore.h"
#include "MusicAssistantKitTestSupport/FakeNetworkChanges.h"
#include "MusicAssistantKitTestSupport/FakeWiFiNetwork.h"
#include "MusicAssistantKitTestSupport/ScriptedServerInfoFetch.h"
#include "Support/InMemoryDefaults.h"
#include "Support/ManualClock.h"
#include "TestSupport/RunTask.h"

#include <gtest/gtest.h>

using MusicAssistantKit::MusicAssistantServerConfiguration;
using MusicAssistantKit::MusicAssistantServerStore;

// The controller is touched only through the adapter, so a rise in resolutionCount from 1 to 2
// shows that serversEdited alone started a second resolution.
TEST(ServerSelectionAdapterTest, AnEditedListIsReadAgainAndChosenAnew)
{
    Support::InMemoryDefaults defaults;
    Support::ManualClock clock;
    MusicAssistantKitTestSupport::ScriptedServerInfoFetch fetch(clock);
    MusicAssistantKitTestSupport::FakeWiFiNetwork wifi;
    MusicAssistantKitTestSupport::FakeNetworkChanges network;
    MusicAssistantKit::MusicAssistantServerSelector selector(fetch.fetch(), clock, std::chrono::seconds(3));
    MusicAssistantKit::MusicAssistantSelectionController controller(
        MusicAssistantServerStore(defaults), std::make_shared<MusicAssistantKit::MusicAssistantActiveServer>(), selector,
        wifi, network, clock, std::chrono::seconds(2));
    Tavlen::ServerSelectionAdapter adapter(&controller);

    // The store is still empty here, so the first resolution has no server to choose and current()
    // stays empty.
    TestSupport::runTask(adapter.resolveNow());
    ASSERT_EQ(controller.resolutionCount(), 1);
    EXPECT_FALSE(controller.current().has_value());

    // A verified server is saved: the edit makes the controller probe it (refused here).
    const QUrl kitchen(QStringLiteral("http://192.168.1.2:8095"));
    // The list is written through a separate store over the same defaults object. The controller
    // is linked to this edit only by those shared defaults and by the adapter's serversEdited call
    // below.
    MusicAssistantServerStore(defaults).save({MusicAssistantServerConfiguration{
        QUuid::createUuid(), QStringLiteral("Kitchen"),
        MusicAssistantKit::MusicAssistantServerAddress{kitchen, QStringLiteral("server-kitchen")}, {}}});
    adapter.serversEdited();
    // The new resolution runs asynchronously. Waiting for it here lets it finish before the count
    // and the fetch calls are checked.
    TestSupport::runTask(controller.waitForPending());
    EXPECT_EQ(controller.resolutionCount(), 2);
    // A non-empty call list shows that the saved Kitchen address was actually probed. What the
    // fetch answered is not checked here.
    EXPECT_FALSE(fetch.calls().isEmpty());
    // Runs whatever the resolution left queued before the locals it refers to are destroyed.
    TestSupport::runPending();
}
