// The settings model's server list, selection and drafts: what is stored after each edit, what
// the selection and the drafts show, the address proposals of the discovery, the Wi-Fi networks,
// and what follows a save.
#include "SettingsModelFixture.h"

#include "MusicAssistantKit/Discovery/MusicAssistantDiscoveredServer.h"

#include "TestSupport/LogCapture.h"

#include <QSignalSpy>

using namespace MusicAssistantKit;
using namespace MusicAssistantKitSettingsTesting;

namespace {

// Adds nothing to the fixture; it only names the group.
class SettingsModelList : public SettingsModelFixture {};

} // namespace

TEST_F(SettingsModelList, AFreshModelReadsNothingUntilItAppears)
{
    const auto kitchen = settingsModelServer(QStringLiteral("Kitchen"), QStringLiteral("http://kitchen:8095"), QStringLiteral("k"),
                                             {QStringLiteral("Home")});
    // Stored behind the model: a fresh model shows none of it before appeared().
    store().save({kitchen});
    EXPECT_TRUE(model->servers().isEmpty());
    EXPECT_EQ(model->selectedID(), std::nullopt);
    EXPECT_EQ(model->name(), QString());
    EXPECT_EQ(model->addressText(), QString());
    EXPECT_TRUE(model->networks().isEmpty());

    // appeared() reads the list and selects kitchen, the only stored row, filling the drafts from
    // it; reading saves nothing, so no serversSaved is emitted.
    model->appeared();
    EXPECT_EQ(model->selectedID(), kitchen.id);
    EXPECT_EQ(model->name(), "Kitchen");
    EXPECT_EQ(model->addressText(), "http://kitchen:8095");
    EXPECT_EQ(model->networks(), QStringList{QStringLiteral("Home")});
    EXPECT_EQ(serversChangedCalls, 0);
}

TEST_F(SettingsModelList, WritingTheSelectedRowAgainCommitsNothingAndKeepsTheTest)
{
    const auto a = settingsModelServer(QStringLiteral("A"), QStringLiteral("http://a:8095"));
    appear({a});
    // A typed token and a running test, both of which must survive selecting the same row again.
    model->setTokenText(QStringLiteral("typed"));
    model->testConnection();
    ASSERT_EQ(runs.size(), 1);

    // Selecting the row that is already selected: no token save, no commit, and the test keeps
    // running uncancelled.
    model->setSelectedID(a.id);
    TestSupport::runTask(model->waitForKeychain());
    EXPECT_TRUE(model->isTesting());
    EXPECT_FALSE(runs.last()->cancel.isCancelled());
    EXPECT_EQ(callsOf(InMemoryMusicAssistantTokenStore::Operation::save), 0);
    EXPECT_EQ(model->tokenText(), "typed");
}

TEST_F(SettingsModelList, SwitchingRowsCommitsTheAddressOfTheRowLeft)
{
    struct SettingsModelSwitchCase {
        const char* id;
        QString draft;
        QString storedAfter; // the first row's stored address after the switch
    };
    // A valid draft is completed with http and port 8095 before it is stored; a draft with a
    // problem, such as another scheme, leaves the stored address as it was.
    const SettingsModelSwitchCase cases[] = {
        {"valid", QStringLiteral("nas.local"), QStringLiteral("http://nas.local:8095")},
        {"problem", QStringLiteral("ftp://nas"), QStringLiteral("http://a:8095")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const auto a = settingsModelServer(QStringLiteral("A"), QStringLiteral("http://a:8095"));
        const auto b = settingsModelServer(QStringLiteral("B"), QStringLiteral("http://b:8095"));
        // Each case stores a fresh pair, so earlier cases leave nothing behind in the list.
        appear({a, b});
        model->setAddressText(c.draft);
        model->setSelectedID(b.id);
        EXPECT_EQ(stored().at(0).address.baseURL.toString(), c.storedAfter);
        // Either way the draft now shows the row that was switched to.
        EXPECT_EQ(model->addressText(), "http://b:8095");
    }
}

TEST_F(SettingsModelList, ATypedTokenIsSavedForTheRowLeft)
{
    TestSupport::LogCapture log;
    const auto a = settingsModelServer(QStringLiteral("A"), QStringLiteral("http://a:8095"));
    const auto b = settingsModelServer(QStringLiteral("B"), QStringLiteral("http://b:8095"));
    appear({a, b});
    model->setTokenText(QStringLiteral("token-a"));
    // Switching away clears the token draft at once; the save itself goes through the keychain
    // queue.
    model->setSelectedID(b.id);
    EXPECT_EQ(model->tokenText(), QString());
    // Once the queue has run, the token sits under A's account only, and A is marked as having
    // one.
    TestSupport::runTask(model->waitForKeychain());
    EXPECT_EQ(keychain->token(a.keychainAccount()), "token-a");
    EXPECT_EQ(keychain->token(b.keychainAccount()), std::nullopt);
    EXPECT_EQ(model->hasStoredToken().value(a.id), true);
    EXPECT_EQ(model->tokenText(), QString());
    EXPECT_TRUE(log.contains(QStringLiteral("co.quorbel.tavlen.MusicAssistantSettings: token saved")));
    // No keychain call ran on the test's thread.
    EXPECT_EQ(callsOnThisThread(), 0);
}

TEST_F(SettingsModelList, AddServerAppendsAnEmptyServerAndSelectsIt)
{
    TestSupport::LogCapture log;
    appear({settingsModelServer(QStringLiteral("A"), QStringLiteral("http://a:8095")),
            settingsModelServer(QStringLiteral("B"), QStringLiteral("http://b:8095"))});
    // The new server goes at the end, with the default name, the placeholder URL and no server ID,
    // and it is selected.
    model->addServer();
    ASSERT_EQ(stored().size(), 3);
    const MusicAssistantServerConfiguration added = stored().at(2);
    EXPECT_EQ(added.name, "Music Assistant");
    EXPECT_EQ(added.address.baseURL, MusicAssistantServerConfiguration::placeholderURL());
    EXPECT_EQ(added.address.serverID, std::nullopt);
    EXPECT_EQ(model->selectedID(), added.id);
    // The placeholder is not shown as the address draft, and no problem is reported for the empty
    // field.
    EXPECT_EQ(model->addressText(), QString());
    EXPECT_EQ(model->addressProblem(), std::nullopt);
    // One save, logged with the new count of 3.
    EXPECT_EQ(serversChangedCalls, 1);
    EXPECT_TRUE(log.contains(QStringLiteral("server added: 3 now")));
}

TEST_F(SettingsModelList, ADiscoveredServerAlreadyConfiguredIsSelected)
{
    const auto a = settingsModelServer(QStringLiteral("A"), QStringLiteral("http://a:8095"), QStringLiteral("sa"));
    const auto b = settingsModelServer(QStringLiteral("B"), QStringLiteral("http://b:8095"), QStringLiteral("sb"));
    store().save({a, b});
    const QByteArray before = *defaults.dataValue(MusicAssistantServerStore::defaultsKey()).value();

    // Without appeared(): the offer reloads the stored list itself.
    model->addDiscoveredServer({QStringLiteral("other"), QUrl("http://b:8095"), QStringLiteral("Kitchen")});
    // The first offer's reported ID matches nobody, but its URL is b's, so b is selected.
    EXPECT_EQ(model->selectedID(), b.id);
    // This offer's URL is new, but its reported ID is a's stored server ID, so a is selected
    // instead of a new row being added.
    model->addDiscoveredServer({QStringLiteral("sa"), QUrl("http://10.0.0.9:8095"), std::nullopt});
    EXPECT_EQ(model->selectedID(), a.id);
    // Selecting an existing server writes nothing and emits nothing.
    EXPECT_EQ(*defaults.dataValue(MusicAssistantServerStore::defaultsKey()).value(), before);
    EXPECT_EQ(serversChangedCalls, 0);
}

TEST_F(SettingsModelList, DiscoveredServersAreAddedUnverifiedUnderTheirOwnName)
{
    TestSupport::LogCapture log;
    // Three new servers, each saved as it comes, so three signals.
    model->addDiscoveredServer({QStringLiteral("s1"), QUrl("http://10.0.0.1:8095"), QStringLiteral("Music Assistant (1a2b3c)")});
    model->addDiscoveredServer({QStringLiteral("s2"), QUrl("http://10.0.0.2:8095"), std::nullopt});
    model->addDiscoveredServer({QStringLiteral("s3"), QUrl("http://10.0.0.3:8095"), QStringLiteral("Kitchen")});
    // The names are stored as shown: the first two rows both get the default name and the third
    // keeps Kitchen.
    EXPECT_EQ(storedNames(), (QStringList{"Music Assistant", "Music Assistant", "Kitchen"}));
    // The reported IDs are not stored, so every discovered server starts unverified.
    for (const auto& configuration : stored())
        EXPECT_EQ(configuration.address.serverID, std::nullopt);
    // The last one added is selected and its URL becomes the draft.
    EXPECT_EQ(model->selectedID(), stored().at(2).id);
    EXPECT_EQ(model->addressText(), "http://10.0.0.3:8095");
    EXPECT_EQ(serversChangedCalls, 3);
    EXPECT_TRUE(log.contains(QStringLiteral("discovered server added: 3 now")));
}

// A report from the discovery is a proposal: nothing moves until the user confirms.
TEST_F(SettingsModelList, AReportThatDoesNotFitGivesNoProposal)
{
    struct SettingsModelReportCase {
        const char* id;
        std::optional<QString> storedServerID;
        QString reportedServerID;
        QString url;
    };
    // No proposal when the stored server has no ID, when the report names another ID, or when the
    // reported URL is the one already stored.
    const SettingsModelReportCase cases[] = {
        {"unverified", std::nullopt, QStringLiteral("s1"), QStringLiteral("http://10.0.0.7:8095")},
        {"another server", QStringLiteral("s1"), QStringLiteral("s2"), QStringLiteral("http://10.0.0.7:8095")},
        {"same URL", QStringLiteral("s1"), QStringLiteral("s1"), QStringLiteral("http://a:8095")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const auto a = settingsModelServer(QStringLiteral("A"), QStringLiteral("http://a:8095"), c.storedServerID);
        const auto other = settingsModelServer(QStringLiteral("Other"), QStringLiteral("http://other:8095"));
        appear({a});
        // Stored behind the model's back: the report reloads the list.
        store().save({a, other});
        // The report reloads the list, so the model sees two servers, yet nothing is written or
        // emitted.
        model->adoptDiscoveredAddress(QUrl(c.url), a.id, c.reportedServerID);
        EXPECT_TRUE(model->addressProposals().isEmpty());
        EXPECT_EQ(model->servers().size(), 2);
        EXPECT_EQ(stored(), (QList<MusicAssistantServerConfiguration>{a, other}));
        // appear() saves through a separate store, so the counter stays at zero across cases.
        EXPECT_EQ(serversChangedCalls, 0);
    }
    // A pending address draft is committed first.
    const auto b = settingsModelServer(QStringLiteral("B"), QStringLiteral("http://b:8095"));
    appear({b});
    model->setAddressText(QStringLiteral("b2"));
    model->adoptDiscoveredAddress(QUrl("http://10.0.0.7:8095"), b.id, QStringLiteral("s1"));
    EXPECT_EQ(stored().at(0).address.baseURL, QUrl("http://b2:8095"));
    // b has no server ID, so there is still no proposal.
    EXPECT_TRUE(model->addressProposals().isEmpty());
}

TEST_F(SettingsModelList, AReportOfAVerifiedServerBecomesAProposal)
{
    TestSupport::LogCapture log;
    const auto a = settingsModelServer(QStringLiteral("Kitchen"), QStringLiteral("http://a:8095"), QStringLiteral("s1"));
    appear({a});
    // A is also the server in use, which the proposal must leave in use.
    active->set(a);
    // The same ID s1 at a new URL on a verified server: a proposal is recorded, while the stored
    // list, the server in use and the draft stay as they were.
    model->adoptDiscoveredAddress(QUrl("http://10.0.0.7:8095"), a.id, QStringLiteral("s1"));

    const MusicAssistantAddressProposal proposal{a.id, QStringLiteral("s1"), QUrl("http://10.0.0.7:8095")};
    EXPECT_EQ(model->addressProposals(), QList<MusicAssistantAddressProposal>{proposal});
    EXPECT_EQ(stored(), QList<MusicAssistantServerConfiguration>{a});
    EXPECT_EQ(model->activeID(), a.id);
    EXPECT_EQ(model->addressText(), "http://a:8095");
    EXPECT_EQ(serversChangedCalls, 0);
    EXPECT_TRUE(log.contains(QStringLiteral("server address change proposed")));
    // The proposal text names the server and the new URL.
    EXPECT_EQ(model->addressProposalText(proposal),
              "Kitchen answers at a new address: http://10.0.0.7:8095. Use it only if you moved this server; its "
              "token will be sent there.");

    // A newer report replaces the older.
    model->adoptDiscoveredAddress(QUrl("http://10.0.0.8:8095"), a.id, QStringLiteral("s1"));
    // One proposal per configuration, not one per report.
    ASSERT_EQ(model->addressProposals().size(), 1);
    EXPECT_EQ(model->addressProposals().at(0).url, QUrl("http://10.0.0.8:8095"));
}

TEST_F(SettingsModelList, ConfirmingAProposalMovesTheServer)
{
    TestSupport::LogCapture log;
    const auto a = settingsModelServer(QStringLiteral("Kitchen"), QStringLiteral("http://a:8095"), QStringLiteral("s1"));
    const auto b = settingsModelServer(QStringLiteral("B"), QStringLiteral("http://b:8095"), QStringLiteral("s2"));
    appear({a, b});
    active->set(a);
    model->adoptDiscoveredAddress(QUrl("http://10.0.0.7:8095"), a.id, QStringLiteral("s1"));
    model->adoptDiscoveredAddress(QUrl("http://10.0.0.8:8095"), b.id, QStringLiteral("s2"));

    // Confirming writes the proposed URL, keeps s1, updates the draft and ends the use of a, as
    // any new address does.
    model->confirmAddressProposal(a.id);
    EXPECT_EQ(stored().at(0).address.baseURL, QUrl("http://10.0.0.7:8095"));
    EXPECT_EQ(stored().at(0).address.serverID, "s1");
    EXPECT_EQ(model->addressText(), "http://10.0.0.7:8095");
    EXPECT_EQ(model->activeID(), std::nullopt);
    // One save; b's proposal is left as it was.
    EXPECT_EQ(serversChangedCalls, 1);
    EXPECT_TRUE(log.contains(QStringLiteral("server address updated from discovery")));
    ASSERT_EQ(model->addressProposals().size(), 1);
    EXPECT_EQ(model->addressProposals().at(0).configurationID, b.id);

    // Dismissed, and removed with its server.
    model->dismissAddressProposal(b.id);
    EXPECT_TRUE(model->addressProposals().isEmpty());
    // A dismissed proposal can be proposed again by a new report.
    model->adoptDiscoveredAddress(QUrl("http://10.0.0.8:8095"), b.id, QStringLiteral("s2"));
    ASSERT_EQ(model->addressProposals().size(), 1);
    // Removing the server removes its proposal too.
    model->removeServer(b.id);
    EXPECT_TRUE(model->addressProposals().isEmpty());
}

TEST_F(SettingsModelList, AProposalIsCheckedAgainWhenConfirmed)
{
    const auto a = settingsModelServer(QStringLiteral("Kitchen"), QStringLiteral("http://a:8095"), QStringLiteral("s1"));
    appear({a});
    // The proposal is taken while the stored server still carries s1.
    model->adoptDiscoveredAddress(QUrl("http://10.0.0.7:8095"), a.id, QStringLiteral("s1"));
    // The server was verified as another one meanwhile (stored by another writer).
    auto changed = a;
    changed.address.serverID = QStringLiteral("s9");
    store().save({changed});
    // Confirmation reloads the list, finds s9 in place of the s1 the proposal was made for, and
    // drops the proposal without saving.
    model->confirmAddressProposal(a.id);
    EXPECT_EQ(stored().at(0).address.baseURL, QUrl("http://a:8095"));
    EXPECT_TRUE(model->addressProposals().isEmpty());
    EXPECT_EQ(serversChangedCalls, 0);
}

TEST_F(SettingsModelList, ANewAddressKeepsTheServerIDAndEndsItsUse)
{
    const auto a = settingsModelServer(QStringLiteral("A"), QStringLiteral("http://a:8095"), QStringLiteral("s1"));
    appear({a});
    active->set(a);
    // Renaming the server in use saves, and updates the copy held in active while keeping it in
    // use.
    model->setName(QStringLiteral("Living Room"));
    EXPECT_EQ(model->activeID(), a.id);
    EXPECT_EQ(active->current()->name, "Living Room");

    // A bare address gets http and port 8095; the server ID stays, and the server stops being the
    // one in use.
    model->setAddressText(QStringLiteral("10.0.0.7"));
    model->commitAddress();
    EXPECT_EQ(stored().at(0).address.baseURL, QUrl("http://10.0.0.7:8095"));
    EXPECT_EQ(stored().at(0).address.serverID, "s1");
    EXPECT_EQ(model->activeID(), std::nullopt);
    // Two saves: the rename and the address.
    EXPECT_EQ(serversChangedCalls, 2);
}

TEST_F(SettingsModelList, RemovingTheSelectedRowSelectsItsNeighbour)
{
    struct SettingsModelRemoveCase {
        const char* id;
        int count;
        int removed;
        std::optional<int> selectedAfter;
    };
    // Removing index 1 of 3 selects the row that was index 2, now index 1; removing index 2 of 3
    // selects index 1, the row before it; removing the only row leaves no selection.
    const SettingsModelRemoveCase cases[] = {
        {"middle", 3, 1, 1},
        {"last", 3, 2, 1},
        {"only", 1, 0, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // Each case builds servers with new ids, so tokens set in earlier cases never collide with
        // these.
        QList<MusicAssistantServerConfiguration> list;
        for (int i = 0; i < c.count; ++i)
            list << settingsModelServer(QStringLiteral("S%1").arg(i), QStringLiteral("http://s%1:8095").arg(i));
        // Every row has a stored token, so the removal must delete the removed row's one.
        for (const auto& configuration : list)
            keychain->setToken(configuration.keychainAccount(), QStringLiteral("t"));
        appear(list);
        const auto removed = list.at(c.removed);
        // A token draft on the removed row, which must not survive the removal.
        model->setSelectedID(removed.id);
        model->setTokenText(QStringLiteral("draft"));
        model->removeServer(removed.id);
        // Tokens are deleted on the keychain queue, so the checks wait for it.
        TestSupport::runTask(model->waitForKeychain());

        list.removeAt(c.removed);
        EXPECT_EQ(stored(), list);
        EXPECT_EQ(keychain->token(removed.keychainAccount()), std::nullopt);
        EXPECT_FALSE(model->hasStoredToken().contains(removed.id));
        EXPECT_EQ(model->tokenText(), QString());
        if (c.selectedAfter) {
            EXPECT_EQ(model->selectedID(), list.at(*c.selectedAfter).id);
            EXPECT_EQ(model->addressText(), list.at(*c.selectedAfter).address.baseURL.toString());
        } else {
            EXPECT_EQ(model->selectedID(), std::nullopt);
            EXPECT_EQ(model->addressText(), QString());
        }
    }
}

TEST_F(SettingsModelList, ARefusedDeleteOfARemovedServerIsOnlyLogged)
{
    TestSupport::LogCapture log;
    const auto a = settingsModelServer(QStringLiteral("A"), QStringLiteral("http://a:8095"));
    appear({a});
    // The keychain refuses removals with this code.
    keychain->setFailure(InMemoryMusicAssistantTokenStore::Operation::remove, -25293);
    model->removeServer(a.id);
    TestSupport::runTask(model->waitForKeychain());
    // The refused delete is only logged: the server is still removed and no token store error is
    // shown.
    EXPECT_TRUE(log.contains(QStringLiteral("token delete failed -25293")));
    EXPECT_TRUE(log.contains(QStringLiteral("server removed: 0 left")));
    EXPECT_EQ(model->tokenStoreError(), std::nullopt);
}

TEST_F(SettingsModelList, MoveReordersLikeAListViewDrag)
{
    struct SettingsModelMoveCase {
        const char* id;
        QList<int> offsets;
        int destination;
        QStringList after; // empty: nothing saved
    };
    // Offsets name rows of the original list, and the destination is an index into it counted
    // before the moved rows are taken out: {0, 2} to 1 lifts a and c and puts them before b,
    // giving a, c, b. Repeated offsets count once, out-of-range ones are dropped, a destination
    // past the end acts as the end, and with no valid offset nothing is saved.
    const SettingsModelMoveCase cases[] = {
        {"first to end", {0}, 3, {"b", "c", "a"}},
        {"last to top", {2}, 0, {"c", "a", "b"}},
        {"two rows", {0, 2}, 1, {"a", "c", "b"}},
        {"in place", {1}, 1, {"a", "b", "c"}},
        {"repeated", {0, 0}, 3, {"b", "c", "a"}},
        {"invalid ones dropped", {-1, 0, 7}, 3, {"b", "c", "a"}},
        {"destination past the end", {0}, 9, {"b", "c", "a"}},
        {"no valid offset", {5}, 0, {}},
        {"negative only", {-2}, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        appear({settingsModelServer("a", "http://a:8095"), settingsModelServer("b", "http://b:8095"),
                settingsModelServer("c", "http://c:8095")});
        const int callsBefore = serversChangedCalls;
        model->move(c.offsets, c.destination);
        // Even a move that leaves the order unchanged, as in the in-place row, still saves once.
        if (c.after.isEmpty()) {
            EXPECT_EQ(serversChangedCalls, callsBefore);
            EXPECT_EQ(storedNames(), (QStringList{"a", "b", "c"}));
        } else {
            EXPECT_EQ(serversChangedCalls, callsBefore + 1);
            EXPECT_EQ(storedNames(), c.after);
        }
    }
}

TEST_F(SettingsModelList, NetworksAreTrimmedAndComparedComposed)
{
    appear({settingsModelServer("a", "http://a:8095")});
    // Trimmed to Home.
    model->addNetwork(QStringLiteral(" Home "));
    // Already present after trimming: neither added nor saved.
    model->addNetwork(QStringLiteral("Home"));
    // Case is kept apart, so lower-case home is a second network.
    model->addNetwork(QStringLiteral("home"));
    // Blank after trimming, so it is ignored.
    model->addNetwork(QStringLiteral("   "));
    // "Café" composed and decomposed are one network.
    model->addNetwork(QStringLiteral("Caf\u00e9"));
    // The decomposed form matches the composed one already stored, so nothing is added and the
    // first form given stays.
    model->addNetwork(QStringLiteral("Cafe\u0301"));
    EXPECT_EQ(stored().at(0).networks, (QStringList{"Home", "home", QStringLiteral("Caf\u00e9")}));
    // Three saves: Home, home and the composed Café.
    EXPECT_EQ(serversChangedCalls, 3);

    // Removal does not trim: the padded name matches nothing and saves nothing.
    model->removeNetwork(QStringLiteral(" home "));
    EXPECT_EQ(serversChangedCalls, 3);
    model->removeNetwork(QStringLiteral("home"));
    EXPECT_EQ(model->networks(), (QStringList{"Home", QStringLiteral("Caf\u00e9")}));
    // The stored networks follow the model's list after the removal.
    EXPECT_EQ(stored().at(0).networks, model->networks());
}

TEST_F(SettingsModelList, UseCurrentNetworkAddsTheJoinedNetworkOrSaysWhyNot)
{
    struct SettingsModelWiFiCase {
        const char* id;
        WiFiAuthorization authorization;
        std::optional<QString> ssid;
        std::optional<MusicAssistantLocationMessage> message;
        QStringList networks;
    };
    // Denied or restricted asks for Location access, whatever the network; authorized without a
    // network, or with a blank name, reports no Wi-Fi; a joined name is trimmed, stored and clears
    // the earlier message.
    const SettingsModelWiFiCase cases[] = {
        {"denied", WiFiAuthorization::denied, QStringLiteral("Office"), MusicAssistantLocationMessage::needsLocationAccess(), {}},
        {"restricted", WiFiAuthorization::restricted, std::nullopt, MusicAssistantLocationMessage::needsLocationAccess(), {}},
        {"no network", WiFiAuthorization::authorized, std::nullopt, MusicAssistantLocationMessage::notOnWiFi(), {}},
        {"blank name", WiFiAuthorization::authorized, QStringLiteral("  "), MusicAssistantLocationMessage::notOnWiFi(), {}},
        {"joined", WiFiAuthorization::authorized, QStringLiteral(" Office "), std::nullopt, {"Office"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        appear({settingsModelServer("a", "http://a:8095")});
        wifi.authorizationValue = WiFiAuthorization::denied;
        TestSupport::runTask(model->useCurrentNetwork()); // a hint to clear, or to keep
        wifi.authorizationValue = c.authorization;
        wifi.ssid = c.ssid;
        TestSupport::runTask(model->useCurrentNetwork());
        // Each case checks both the message left and the networks stored on the one row.
        EXPECT_EQ(model->locationMessage(), c.message);
        EXPECT_EQ(stored().at(0).networks, c.networks);
    }
    EXPECT_EQ(MusicAssistantLocationMessage::needsLocationAccess().text(),
              "Using the network name needs Location access. Tavlen still finds your server by trying each one.");
    EXPECT_EQ(MusicAssistantLocationMessage::notOnWiFi().text(), "Not connected to Wi-Fi.");
}

TEST_F(SettingsModelList, UseCurrentNetworkAsksWhenNotDetermined)
{
    const auto a = settingsModelServer("a", "http://a:8095");
    const auto b = settingsModelServer("b", "http://b:8095");
    appear({a, b});
    wifi.authorizationValue = WiFiAuthorization::notDetermined;
    wifi.ssid = QStringLiteral("Office");
    // The platform is asked on this call already, before the task is run to its end.
    auto using1 = model->useCurrentNetwork();
    EXPECT_EQ(wifi.requests, 1);
    // The user switches rows while the platform asks: the name goes to the row selected now.
    model->setSelectedID(b.id);
    // The answer arrives after the switch; the network then goes to b, not to a, which was
    // selected when the call began.
    ASSERT_TRUE(wifi.completeAuthorization(WiFiAuthorization::authorized));
    TestSupport::runTask(std::move(using1));
    EXPECT_TRUE(stored().at(0).networks.isEmpty());
    EXPECT_EQ(stored().at(1).networks, QStringList{QStringLiteral("Office")});

    wifi.authorizationValue = WiFiAuthorization::notDetermined;
    auto using2 = model->useCurrentNetwork();
    // A denied answer to the question leaves the Location access message.
    ASSERT_TRUE(wifi.completeAuthorization(WiFiAuthorization::denied));
    TestSupport::runTask(std::move(using2));
    EXPECT_EQ(model->locationMessage(), MusicAssistantLocationMessage::needsLocationAccess());
}

TEST_F(SettingsModelList, UseCurrentNetworkNeedsAProviderAndASelection)
{
    wifi.ssid = QStringLiteral("Office");
    TestSupport::runTask(model->useCurrentNetwork()); // nothing selected
    // Without a selection the SSID is never read.
    EXPECT_EQ(wifi.ssidReads, 0);

    // A model built without a Wi-Fi provider: useCurrentNetwork gives no message and stores
    // nothing.
    MusicAssistantSettingsModel bare(MusicAssistantServerStore(defaults), keychain->factory(), scriptedRun(), active,
                                     nullptr, queue);
    store().save({settingsModelServer("a", "http://a:8095")});
    bare.appeared();
    TestSupport::runTask(bare.useCurrentNetwork());
    EXPECT_EQ(bare.locationMessage(), std::nullopt);
    EXPECT_TRUE(stored().at(0).networks.isEmpty());
    // bare is a local destroyed before the fixture, so its keychain work is awaited here rather
    // than in teardown.
    TestSupport::runTask(bare.waitForKeychain());
}

TEST_F(SettingsModelList, ASaveRefreshesTheServerInUseBeforeTellingTheSelection)
{
    const auto a = settingsModelServer(QStringLiteral("A"), QStringLiteral("http://a:8095"), QStringLiteral("s1"));
    appear({a});
    active->set(a);
    QStringList told;
    // The handler reads the server in use at the moment serversSaved arrives.
    QObject::connect(model.get(), &MusicAssistantSettingsModel::serversSaved,
                     [&] { told << "signal " + active->current()->name; });
    model->setName(QStringLiteral("Renamed"));
    // The rename is already in the active copy when the signal is emitted, so active is refreshed
    // first.
    EXPECT_EQ(told, (QStringList{"signal Renamed"}));
}

TEST_F(SettingsModelList, ARefusedSaveTellsNobody)
{
    const auto a = settingsModelServer(QStringLiteral("A"), QStringLiteral("http://a:8095"), QStringLiteral("s1"));
    appear({a});
    active->set(a);
    // An unreadable list while other unreadable bytes are already kept aside: the store refuses.
    defaults.set(MusicAssistantServerStore::unreadableKey(), QVariant(QByteArray("kept")));
    defaults.set(MusicAssistantServerStore::defaultsKey(), QVariant(QByteArray("not json")));
    // A spy beside the fixture counter, counting serversSaved on its own.
    QSignalSpy saved(model.get(), &MusicAssistantSettingsModel::serversSaved);
    model->setAddressText(QStringLiteral("10.0.0.7"));
    // The store refuses, so nothing is emitted, a stays in use, and the unreadable bytes stay
    // under the key.
    model->commitAddress();
    EXPECT_EQ(serversChangedCalls, 0);
    EXPECT_EQ(saved.count(), 0);
    EXPECT_EQ(model->activeID(), a.id);
    EXPECT_EQ(*defaults.dataValue(MusicAssistantServerStore::defaultsKey()).value(), QByteArray("not json"));
}
