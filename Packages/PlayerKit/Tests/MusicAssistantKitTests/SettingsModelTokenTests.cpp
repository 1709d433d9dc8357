// The settings model's tokens, tests and identity: the keychain checks at appearance, saving and
// removing tokens (answered on the keychain's queue), the connection test on the scripted
// function and the status it leaves, and late answers that must not reach another row.
#include "SettingsModelFixture.h"

#include "TestSupport/LogCapture.h"

#include <functional>

using namespace MusicAssistantKit;
using namespace MusicAssistantKitSettingsTesting;
using SettingsModelFailure = MusicAssistantConnectionFailure;
using SettingsModelStatus = MusicAssistantSettingsStatus;
using SettingsModelOperation = InMemoryMusicAssistantTokenStore::Operation;

namespace {

// The shared fixture provides the model, the keychain double with its call log, the scripted runs,
// and helpers such as `appear`, `release` and `stored`.
class SettingsModelTokens : public SettingsModelFixture {};

// This is the message every keychain failure set with code -25293 is expected to produce. It is
// compared exactly in several tests.
const QString settingsModelTokensRefusal = QStringLiteral("The keyring refused the request (unknown error, status -25293).");

} // namespace

TEST_F(SettingsModelTokens, AppearingChecksEveryTokenInTheBackground)
{
    TestSupport::LogCapture log;
    const auto a = settingsModelServer("a", "http://a:8095");
    const auto b = settingsModelServer("b", "http://b:8095");
    const auto c = settingsModelServer("c", "http://c:8095");
    keychain->setToken(a.keychainAccount(), QStringLiteral("t"));
    // Server b's check is made to fail, so b is left out of `hasStoredToken` entirely rather than
    // reported as false.
    failingChecks->insert(b.keychainAccount());
    store().save({a, b, c});
    model->appeared();
    // Nothing is known before the keychain answers.
    EXPECT_EQ(model->selectedHasStoredToken(), std::nullopt);
    TestSupport::runTask(model->waitForKeychain());
    // Here a has a token, c has none, and b is missing because its check failed.
    EXPECT_EQ(model->hasStoredToken(), (QHash<QUuid, bool>{{a.id, true}, {c.id, false}}));
    EXPECT_EQ(model->tokenStoreError(), "The keyring could not be checked for a saved token.");
    EXPECT_TRUE(log.contains(QStringLiteral("appeared: 3 servers, 1 token checks failed")));
    // The selected row is a, the only server with a stored token.
    EXPECT_EQ(model->selectedHasStoredToken(), true);

    // Once the failures are cleared, opening again re-checks every row. The error goes away and b
    // now reports false.
    failingChecks->clear();
    model->appeared();
    TestSupport::runTask(model->waitForKeychain());
    EXPECT_EQ(model->tokenStoreError(), std::nullopt);
    EXPECT_EQ(model->hasStoredToken().value(b.id), false);
    // No keychain call is answered on the caller's thread; every call runs on the keychain's
    // queue.
    EXPECT_EQ(callsOnThisThread(), 0);
}

TEST_F(SettingsModelTokens, NothingSelectedKnowsNoToken)
{
    // With no servers nothing is selected. Each action below must be a no-op, starting no run and
    // making no keychain call.
    appear({});
    EXPECT_EQ(model->selectedID(), std::nullopt);
    EXPECT_EQ(model->selectedHasStoredToken(), std::nullopt);
    EXPECT_EQ(model->statusMessage(), std::nullopt);
    EXPECT_FALSE(model->canTest());
    model->submitToken();
    model->removeToken();
    model->replaceIdentity();
    model->testConnection();
    EXPECT_TRUE(runs.isEmpty());
    EXPECT_TRUE(keychain->calls().isEmpty());
}

TEST_F(SettingsModelTokens, ABlankTokenIsNeverSaved)
{
    const auto a = settingsModelServer("a", "http://a:8095");
    keychain->setToken(a.keychainAccount(), QStringLiteral("stored"));
    appear({a});
    // A token of only spaces trims to nothing, so it is not saved. The draft is kept exactly as
    // typed.
    model->setTokenText(QStringLiteral("   "));
    model->submitToken();
    TestSupport::runTask(model->waitForKeychain());
    EXPECT_EQ(callsOf(SettingsModelOperation::save), 0);
    EXPECT_EQ(model->tokenText(), "   ");

    // A test then uses the stored token.
    model->testConnection();
    ASSERT_EQ(runs.size(), 1);
    EXPECT_EQ(runs.last()->typedToken, std::nullopt);
    EXPECT_EQ(TestSupport::runTask(runs.last()->loadStored()), MusicAssistantToken(QStringLiteral("stored")));
    EXPECT_EQ(callsOnThisThread(), 0);

    // " abc " is trimmed to "abc" before saving. A second submit of the same draft while its save
    // is queued adds no second save, and the draft clears once the save succeeds.
    model->setTokenText(QStringLiteral(" abc "));
    model->submitToken();
    model->submitToken(); // the same draft while its save is queued: nothing more
    TestSupport::runTask(model->waitForKeychain());
    EXPECT_EQ(keychain->token(a.keychainAccount()), "abc");
    EXPECT_EQ(callsOf(SettingsModelOperation::save), 1);
    EXPECT_EQ(model->tokenText(), QString());
}

TEST_F(SettingsModelTokens, AnEditWhileTheSaveIsQueuedIsKept)
{
    const auto a = settingsModelServer("a", "http://a:8095");
    appear({a});
    model->setTokenText(QStringLiteral("first"));
    model->submitToken();
    // The save already queued keeps "first". The newer draft "second" differs from what was saved,
    // so it survives the save's answer.
    model->setTokenText(QStringLiteral("second"));
    TestSupport::runTask(model->waitForKeychain());
    EXPECT_EQ(keychain->token(a.keychainAccount()), "first");
    EXPECT_EQ(model->tokenText(), "second");
    model->submitToken();
    TestSupport::runTask(model->waitForKeychain());
    EXPECT_EQ(keychain->token(a.keychainAccount()), "second");
    EXPECT_EQ(model->tokenText(), QString());
}

// A desktop whose keyring cannot store (no Secret Service, a locked keyring, a call cancelled at
// its bound): the token typed before the window closes is saved as it closes, and that save
// fails with nobody looking. The failure is told then (tokenNotSaved, which the application posts
// as a notice), the draft stays for the next opening, and its text under the token field is not
// cleared by the checks made on opening; it goes once the token is stored or changed.
TEST_F(SettingsModelTokens, ATokenSaveThatFailsAsTheWindowClosesIsToldAndKept)
{
    const auto a = settingsModelServer("a", "http://a:8095");
    appear({a});
    QStringList told;
    QObject::connect(model.get(), &MusicAssistantSettingsModel::tokenNotSaved,
                     [&told](const QString& reason) { told.append(reason); });
    // Every save now fails with the refusal code until the failure is reset to nullopt further
    // down.
    keychain->setFailure(SettingsModelOperation::save, -25293);

    model->setTokenText(QStringLiteral("typed"));
    // Closing the window saves the typed draft. The failure is reported through `tokenNotSaved`,
    // and nothing is stored.
    model->disappeared();
    TestSupport::runTask(model->waitForKeychain());
    EXPECT_EQ(told, QStringList{settingsModelTokensRefusal});
    EXPECT_EQ(keychain->token(a.keychainAccount()), std::nullopt);

    // Opened again: the checks answer, and the failure and the draft are still there.
    model->appeared();
    TestSupport::runTask(model->waitForKeychain());
    EXPECT_EQ(model->tokenStoreError(), settingsModelTokensRefusal);
    EXPECT_EQ(model->tokenText(), "typed");

    // A failure while the window shows is seen where it is: no notice.
    model->submitToken();
    TestSupport::runTask(model->waitForKeychain());
    EXPECT_EQ(told.size(), 1);
    EXPECT_EQ(model->tokenStoreError(), settingsModelTokensRefusal);

    // Changing the token takes the old failure away; storing it clears it for good.
    model->setTokenText(QStringLiteral("typed again"));
    EXPECT_EQ(model->tokenStoreError(), std::nullopt);
    // Closing again with saves still failing reports a second notice.
    model->disappeared();
    TestSupport::runTask(model->waitForKeychain());
    EXPECT_EQ(told.size(), 2);
    keychain->setFailure(SettingsModelOperation::save, std::nullopt);
    // With saves working again, reopening and submitting stores the token, clears the error and
    // empties the draft. No new notice is sent.
    model->appeared();
    model->submitToken();
    TestSupport::runTask(model->waitForKeychain());
    EXPECT_EQ(keychain->token(a.keychainAccount()), "typed again");
    EXPECT_EQ(model->tokenStoreError(), std::nullopt);
    EXPECT_EQ(model->tokenText(), QString());
    EXPECT_EQ(told.size(), 2);
}

TEST_F(SettingsModelTokens, AnEmptyAddressFailsWithoutATest)
{
    appear({settingsModelServer("a", "http://a:8095")});
    // The added row becomes the selection with an empty address. The test fails at once with
    // `invalidAddress(empty)` and no run is started.
    model->addServer();
    EXPECT_FALSE(model->canTest());
    model->testConnection();
    EXPECT_TRUE(runs.isEmpty());
    EXPECT_EQ(model->selectedStatus(), SettingsModelStatus::failed(SettingsModelFailure::invalidAddress(MusicAssistantAddressInput::Problem::empty)));
    EXPECT_EQ(model->statusMessage(), "Enter the server's address.");
}

TEST_F(SettingsModelTokens, ASuccessfulTestSavesTheTypedToken)
{
    const auto a = settingsModelServer(QStringLiteral("Kitchen"), QStringLiteral("http://kitchen:8095"));
    appear({a});
    // The surrounding spaces are trimmed before the token reaches the run. `knownServerID` is
    // nullopt because this configuration has no server id yet. While the run is pending, testing
    // is disabled and no message shows.
    model->setTokenText(QStringLiteral(" typed "));
    model->testConnection();
    EXPECT_TRUE(model->isTesting());
    EXPECT_FALSE(model->canTest());
    EXPECT_EQ(model->statusMessage(), std::nullopt);
    ASSERT_EQ(runs.size(), 1);
    EXPECT_EQ(runs.last()->url, QUrl("http://kitchen:8095"));
    EXPECT_EQ(runs.last()->typedToken, MusicAssistantToken(QStringLiteral("typed")));
    EXPECT_EQ(runs.last()->knownServerID, std::nullopt);

    // Releasing a connected outcome does three things: it saves the typed token, stores the
    // reported id "s1", and builds the message from the server's name and version.
    releaseConnected(settingsModelInfo(QStringLiteral("s1"), QStringLiteral("Kitchen"), QStringLiteral("2.3.1")));
    EXPECT_EQ(model->tokenText(), QString());
    EXPECT_EQ(model->selectedHasStoredToken(), true);
    EXPECT_EQ(keychain->token(a.keychainAccount()), "typed");
    EXPECT_EQ(model->statusMessage(), "Connected to Kitchen (version 2.3.1).");
    EXPECT_EQ(stored().at(0).address.serverID, "s1");
    EXPECT_FALSE(model->isTesting());
}

TEST_F(SettingsModelTokens, ARefusedSaveAfterASuccessfulTestFailsTheTest)
{
    const auto a = settingsModelServer(QStringLiteral("Kitchen"), QStringLiteral("http://kitchen:8095"));
    appear({a});
    // The connection succeeds but the token save is refused. The status becomes a keychain failure
    // carrying the refusal text, the draft is kept, and the server id is still recorded.
    keychain->setFailure(SettingsModelOperation::save, -25293);
    model->setTokenText(QStringLiteral("typed"));
    model->testConnection();
    releaseConnected(settingsModelInfo(QStringLiteral("s1"), QStringLiteral("Kitchen"), QStringLiteral("2.3.1")));
    EXPECT_EQ(model->selectedStatus(), SettingsModelStatus::failed(SettingsModelFailure::keychain(settingsModelTokensRefusal)));
    EXPECT_EQ(model->statusMessage(), settingsModelTokensRefusal);
    EXPECT_EQ(model->tokenStoreError(), settingsModelTokensRefusal);
    EXPECT_EQ(model->tokenText(), "typed");
    // The server id is stored all the same.
    EXPECT_EQ(stored().at(0).address.serverID, "s1");
}

TEST_F(SettingsModelTokens, AVerifiedServerTakesTheServersNameOnlyForAGenericName)
{
    // The cases check naming. The generic name "Music Assistant" is replaced by the server's name,
    // and a chosen name is kept. An empty name with a nameless server becomes "Music Assistant",
    // while the message names the host "nas". Each case changes the stored servers exactly once.
    struct SettingsModelNameCase {
        const char* id;
        QString name;
        std::optional<QString> serverName;
        QString after;
        QString message;
    };
    const SettingsModelNameCase cases[] = {
        {"generic", QStringLiteral("Music Assistant"), QStringLiteral("Kitchen"), QStringLiteral("Kitchen"),
         QStringLiteral("Connected to Kitchen.")},
        {"chosen", QStringLiteral("Office"), QStringLiteral("Kitchen"), QStringLiteral("Office"),
         QStringLiteral("Connected to Office.")},
        {"empty, nameless server", QString(), std::nullopt, QStringLiteral("Music Assistant"),
         QStringLiteral("Connected to nas.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const auto server = settingsModelServer(c.name, QStringLiteral("http://nas:8095"));
        appear({server});
        const int callsBefore = serversChangedCalls;
        model->testConnection();
        releaseConnected(settingsModelInfo(QStringLiteral("s1"), c.serverName));
        EXPECT_EQ(stored().at(0).name, c.after);
        EXPECT_EQ(serversChangedCalls, callsBefore + 1);
        EXPECT_EQ(model->statusMessage(), c.message);
    }
}

TEST_F(SettingsModelTokens, AnEditWhileTestingCancelsTheTest)
{
    struct SettingsModelEditCase {
        const char* id;
        std::function<void(MusicAssistantSettingsModel&)> edit;
    };
    // Each edit below must cancel the pending run, reset the row to untested and allow a new test.
    const SettingsModelEditCase cases[] = {
        {"address", [](MusicAssistantSettingsModel& m) { m.setAddressText(QStringLiteral("http://other:8095")); }},
        {"token", [](MusicAssistantSettingsModel& m) { m.setTokenText(QStringLiteral("new")); }},
        {"cancel", [](MusicAssistantSettingsModel& m) { m.cancelTest(); }},
        {"disappeared", [](MusicAssistantSettingsModel& m) { m.disappeared(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const auto a = settingsModelServer(QStringLiteral("A"), QStringLiteral("http://a:8095"));
        appear({a});
        model->testConnection();
        ASSERT_TRUE(model->isTesting());
        c.edit(*model);
        EXPECT_TRUE(runs.last()->cancel.isCancelled());
        EXPECT_EQ(model->selectedStatus(), SettingsModelStatus::untested());
        EXPECT_TRUE(model->canTest());
        // The late outcome is dropped.
        releaseConnected(settingsModelInfo(QStringLiteral("s1"), QStringLiteral("Kitchen")));
        EXPECT_EQ(model->selectedStatus(), SettingsModelStatus::untested());
        EXPECT_EQ(stored().at(0).address.serverID, std::nullopt);
    }
}

TEST_F(SettingsModelTokens, AFailedTestChangesNothingStored)
{
    // This configuration already knows id "s1", which the run receives as `knownServerID`.
    const auto a = settingsModelServer(QStringLiteral("A"), QStringLiteral("http://a:8095"), QStringLiteral("s1"));
    appear({a});
    model->setTokenText(QStringLiteral("typed"));
    model->testConnection();
    EXPECT_EQ(runs.last()->knownServerID, "s1");
    release(MusicAssistantConnectionTest::Outcome::failed(SettingsModelFailure::serverMismatch(QStringLiteral("Other"))));
    settle();
    EXPECT_EQ(model->statusMessage(), "A different server answered (Other). Its token was not sent.");
    // A failed test leaves the stored list identical, keeps the draft, and makes no keychain save.
    EXPECT_EQ(stored(), QList<MusicAssistantServerConfiguration>{a});
    EXPECT_EQ(model->tokenText(), "typed");
    EXPECT_EQ(callsOf(SettingsModelOperation::save), 0);

    // The status survives a row change; editing the field makes it untested.
    model->addServer();
    model->setSelectedID(a.id);
    EXPECT_EQ(model->selectedStatus().kind(), SettingsModelStatus::Kind::failed);
    model->setAddressText(QStringLiteral("http://a:8095"));
    // Setting the same address text keeps the failure. Different text resets the row to untested.
    EXPECT_EQ(model->selectedStatus().kind(), SettingsModelStatus::Kind::failed); // the same text changes nothing
    model->setAddressText(QStringLiteral("b"));
    EXPECT_EQ(model->selectedStatus(), SettingsModelStatus::untested());
}

TEST_F(SettingsModelTokens, RemoveTokenWithARefusingKeychain)
{
    TestSupport::LogCapture log;
    const auto a = settingsModelServer(QStringLiteral("A"), QStringLiteral("http://a:8095"));
    keychain->setToken(a.keychainAccount(), QStringLiteral("t"));
    appear({a});
    keychain->setFailure(SettingsModelOperation::remove, -25293);
    model->setTokenText(QStringLiteral("draft"));
    // The draft and the status are reset at once, before the keychain answers. After the refused
    // removal the error shows and the token is still reported as present. The log records the
    // code.
    model->removeToken();
    EXPECT_EQ(model->tokenText(), QString());
    EXPECT_EQ(model->selectedStatus(), SettingsModelStatus::untested());
    EXPECT_EQ(model->status().value(a.id), SettingsModelStatus::untested());
    TestSupport::runTask(model->waitForKeychain());
    EXPECT_EQ(model->tokenStoreError(), settingsModelTokensRefusal);
    EXPECT_EQ(model->selectedHasStoredToken(), true);
    EXPECT_TRUE(log.contains(QStringLiteral("token store failed -25293")));

    // Once the removal succeeds, the error clears and the row reports no token.
    keychain->setFailure(SettingsModelOperation::remove, std::nullopt);
    model->removeToken();
    TestSupport::runTask(model->waitForKeychain());
    EXPECT_EQ(model->tokenStoreError(), std::nullopt);
    EXPECT_EQ(model->selectedHasStoredToken(), false);
    EXPECT_TRUE(log.contains(QStringLiteral("token removed")));
}

TEST_F(SettingsModelTokens, ReplaceIdentityForgetsTheServerAndItsToken)
{
    TestSupport::LogCapture log;
    const auto a = settingsModelServer(QStringLiteral("A"), QStringLiteral("http://a:8095"), QStringLiteral("s1"));
    keychain->setToken(a.keychainAccount(), QStringLiteral("t"));
    appear({a});
    // Server a is made active first. Replacing its identity at once clears the stored id and the
    // active server, changes the servers once and resets the status. The token removal finishes
    // only after the keychain queue runs.
    active->set(a);
    model->replaceIdentity();
    EXPECT_EQ(stored().at(0).address.serverID, std::nullopt);
    EXPECT_EQ(model->activeID(), std::nullopt);
    EXPECT_EQ(serversChangedCalls, 1);
    EXPECT_EQ(model->selectedStatus(), SettingsModelStatus::untested());
    TestSupport::runTask(model->waitForKeychain());
    EXPECT_EQ(keychain->token(a.keychainAccount()), std::nullopt);
    EXPECT_EQ(model->selectedHasStoredToken(), false);
    EXPECT_TRUE(log.contains(QStringLiteral("identity replaced")));
}

// Keychain answers that come after their row was left or their server removed.
TEST_F(SettingsModelTokens, ALateAnswerTouchesNothingOfTheNewRow)
{
    const auto a = settingsModelServer("a", "http://a:8095");
    const auto b = settingsModelServer("b", "http://b:8095");
    appear({a, b});
    // Saves fail from here on. Row a's failing save must not put an error, a status or a token
    // flag on row b.
    keychain->setFailure(SettingsModelOperation::save, -25293);
    model->setTokenText(QStringLiteral("for a"));
    model->setSelectedID(b.id); // queues the save of row a
    model->setTokenText(QStringLiteral("for b"));
    TestSupport::runTask(model->waitForKeychain());
    EXPECT_EQ(model->tokenText(), "for b");
    EXPECT_FALSE(model->hasStoredToken().value(b.id));
    // Row b has no status entry at all, so the failure for a landed nowhere on b.
    EXPECT_FALSE(model->status().contains(b.id));

    // A save that succeeds after the row was left clears no other row's draft.
    keychain->setFailure(SettingsModelOperation::save, std::nullopt);
    model->setSelectedID(a.id); // queues the save of row b's draft
    model->setTokenText(QStringLiteral("for b"));
    TestSupport::runTask(model->waitForKeychain());
    EXPECT_EQ(keychain->token(b.keychainAccount()), "for b");
    EXPECT_EQ(model->hasStoredToken().value(b.id), true);
    EXPECT_EQ(model->tokenText(), "for b");
    EXPECT_FALSE(model->hasStoredToken().value(a.id));

    const auto c = settingsModelServer("c", "http://c:8095");
    keychain->setToken(c.keychainAccount(), QStringLiteral("t"));
    store().save({a, b, c});
    // Server c's token check is queued. Removing c before it runs leaves no entry for c and
    // deletes c's stored token.
    model->appeared(); // its checks are queued
    model->removeServer(c.id);
    TestSupport::runTask(model->waitForKeychain());
    EXPECT_FALSE(model->hasStoredToken().contains(c.id));
    EXPECT_EQ(keychain->token(c.keychainAccount()), std::nullopt);
}

TEST_F(SettingsModelTokens, WaitForTestReturnsAtOnceWithoutATest)
{
    // With no test and no keychain work, both waits finish immediately.
    TestSupport::runTask(model->waitForTest());
    TestSupport::runTask(model->waitForKeychain());
    SUCCEED();
}

TEST_F(SettingsModelTokens, TheTokenNeverShows)
{
    // The secret passes through a save, a test, a debug print and a removal. The debug output must
    // use the redacted form. The log must be non-empty so that the absence of the secret means
    // something.
    const QString secret = QStringLiteral("SECRET-TOKEN-123");
    TestSupport::LogCapture log;
    const auto a = settingsModelServer(QStringLiteral("Kitchen"), QStringLiteral("http://kitchen:8095"));
    appear({a});
    model->setTokenText(secret);
    model->submitToken();
    TestSupport::runTask(model->waitForKeychain());
    model->setTokenText(secret);
    model->testConnection();
    QString debugText;
    QDebug(&debugText) << *model << model->selectedStatus();
    releaseConnected(settingsModelInfo(QStringLiteral("s1"), QStringLiteral("Kitchen")));
    model->removeToken();
    TestSupport::runTask(model->waitForKeychain());

    EXPECT_TRUE(debugText.contains(QStringLiteral("MusicAssistantSettingsModel(redacted)")));
    EXPECT_FALSE(debugText.contains(secret));
    EXPECT_FALSE(log.lines().join(u'\n').contains(secret));
    EXPECT_FALSE(log.lines().isEmpty());
}
