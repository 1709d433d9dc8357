// Names, addresses and networks stay out of the log of a discovery, a resolution and a
// relabel, at every level, and out of the debug output of the discovery values and model.
#include "MusicAssistantKit/Discovery/MusicAssistantDiscoveryModel.h"
#include "MusicAssistantKit/Discovery/MusicAssistantSelectionController.h"
#include "MusicAssistantKit/Discovery/MusicAssistantServerSelector.h"
#include "MusicAssistantKit/Settings/MusicAssistantActiveServer.h"

#include "MusicAssistantKitTestSupport/FakeNetworkChanges.h"
#include "MusicAssistantKitTestSupport/FakeServiceBrowser.h"
#include "MusicAssistantKitTestSupport/FakeWiFiNetwork.h"
#include "MusicAssistantKitTestSupport/ScriptedServerInfoFetch.h"

#include "Support/InMemoryDefaults.h"
#include "Support/ManualClock.h"

#include "TestSupport/LogCapture.h"
#include "TestSupport/RunTask.h"

#include "DiscoveryTesting.h"

#include <gtest/gtest.h>

using namespace MusicAssistantKit;
using namespace std::chrono_literals;
using namespace MusicAssistantKitTestSupport;

// Drives a discovery, a resolution and a relabel under one log capture, then scans every captured
// line. Host, server id, name and SSID all contain "secret", so a leak of any of them matches the
// case-insensitive check.
TEST(DiscoveryRedaction, LogsCarryNoNameAddressOrNetwork)
{
    Support::InMemoryDefaults defaults;
    MusicAssistantServerStore store(defaults);
    Support::ManualClock clock;
    ScriptedServerInfoFetch fetch(clock);
    const QUrl secretURL(QStringLiteral("http://secret-host:8095"));
    // The fetch answers for secretURL with id "secret-id" and name "SECRET-NAME"; both the
    // announced host and the saved configuration lead to this URL.
    fetch.answer(secretURL, ScriptedServerInfoFetch::info(QStringLiteral("secret-id"), QStringLiteral("SECRET-NAME")));

    // Capture starts before both blocks, so lines logged while objects are built and destroyed are
    // checked too.
    TestSupport::LogCapture log;
    {
        // A discovery that offers the server.
        auto browser = std::make_shared<FakeServiceBrowser>();
        MusicAssistantDiscoveryModel model(store, browser, fetch.fetch(), clock, 3s);
        model.start();
        browser->announce(QStringLiteral("secret-host"));
        // Advancing by the model's 3s window runs the queued resumptions so the fetch finishes and
        // the offer appears.
        DiscoveryTesting::advance(clock, 3s);
        ASSERT_EQ(model.offers().size(), 1);
        model.stop();

        QString printed;
        // The model and its offer must print only their redacted forms through QDebug.
        QDebug(&printed) << model << model.offers().first();
        EXPECT_EQ(printed.trimmed(), u"MusicAssistantDiscoveryModel(redacted) MusicAssistantDiscoveredServer(redacted)");
    }
    {
        // A resolution on the secret network, then a relabel.
        auto configuration = DiscoveryTesting::server(QStringLiteral("SECRET-NAME"), secretURL.toString(), QStringLiteral("secret-id"),
                                                      {QStringLiteral("SECRET-SSID")});
        store.save({configuration});
        MusicAssistantServerSelector selector(fetch.fetch(), clock, 3s);
        FakeWiFiNetwork wifi;
        // The Wi-Fi SSID matches the configuration's network list, so the resolution takes the
        // secret network's path.
        wifi.ssid = QStringLiteral("SECRET-SSID");
        FakeNetworkChanges network;
        MusicAssistantSelectionController controller(store, std::make_shared<MusicAssistantActiveServer>(), selector, wifi,
                                                     network, clock, 2s);
        // The relabel below needs a server already chosen, so a failed resolution stops the test
        // here.
        ASSERT_TRUE(TestSupport::runTask(controller.resolveNow()));
        configuration.name = QStringLiteral("SECRET-NAME 2");
        store.save({configuration});
        controller.serversEdited();
        EXPECT_EQ(controller.libraryName(), std::nullopt);
        // The new name does reach the reason text shown to the user, while the log must still
        // leave it out.
        EXPECT_TRUE(controller.reasonText().startsWith(QStringLiteral("SECRET-NAME 2")));
    }
    const QStringList lines = log.lines();
    // These markers prove the three paths actually logged; without them an empty log would pass
    // the scan below.
    ASSERT_TRUE(log.contains(QStringLiteral("idle: ")));
    ASSERT_TRUE(log.contains(QStringLiteral("resolved chosen")));
    ASSERT_TRUE(log.contains(QStringLiteral("decision chosen")));
    for (const QString& line : lines) {
        EXPECT_FALSE(line.contains(QStringLiteral("SECRET"), Qt::CaseInsensitive)) << line.toStdString();
        EXPECT_FALSE(line.contains(QStringLiteral("secret-host"))) << line.toStdString();
        EXPECT_FALSE(line.contains(QStringLiteral("secret-id"))) << line.toStdString();
    }
}
