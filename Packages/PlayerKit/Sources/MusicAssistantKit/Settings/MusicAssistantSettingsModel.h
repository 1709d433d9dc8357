// The one model behind the Music Assistant settings: the configured servers in the user's order,
// the selected row with its name, address and token drafts, the Wi-Fi networks of a server, the
// connection test with a status per server, the keychain flags, and the address moves the
// discovery proposes. It is the only writer of the stored server list. Its definitions are split
// by concern: MusicAssistantSettingsModel.cpp (the list, selection and drafts) and
// MusicAssistantSettingsModelTokens.cpp (appearing, tokens, tests and identity).
//
// Every save of the list is followed by refreshActive() (the shared holder of the server in use
// keeps a configuration only while its id, base URL and server id are unchanged) and then by
// serversSaved() (the selection reads the list again). A save the store refused changes nothing
// on disk, so neither follows.
//
// The keychain answers asynchronously. Every token-store call runs on the KeychainQueue given at
// construction, in the order queued, and its answer is applied on the GUI thread in the same
// order. What does not depend on an answer happens at once (drafts cleared, statuses set, the
// test cancelled, the list saved); what does (hasStoredToken, tokenStoreError, clearing a saved
// draft, the keychain's log lines) happens when it arrives, and never touches a server that is no
// longer in the list. waitForKeychain() returns once every call queued so far is applied.
//
// Test status of one configuration id (no entry reads as untested):
//
//   (any) ──testConnection(), draft parses──► testing ──outcome applied──► connected | failed
//   (any) ──testConnection(), draft does not parse──► failed(invalidAddress)
//   testing ──cancelTest() / row change / draft edited / removeToken / replaceIdentity──► untested
//   (entry) ──draft edited while selected──► untested
//   (any) ──removeToken / replaceIdentity──► untested        (any) ──removeServer──► (no entry)
//
// Transitions: testConnection() starts runTest(), whose outcome reaches apply(); cancelTest()
// cancels it; invalidate() turns an entry untested; removeToken(), replaceIdentity() and
// removeServer() set or drop the entry themselves. A connected outcome for a typed token stays
// testing until the keychain has answered the save of that token (apply awaits it).
//
// Threads: the GUI thread only. Tasks the model starts hold it by QPointer. Log lines carry
// counts and keychain status codes; QDebug prints "MusicAssistantSettingsModel(redacted)".
#pragma once

#include "MusicAssistantKit/Discovery/MusicAssistantDiscoveredServer.h"
#include "MusicAssistantKit/MusicAssistantToken.h"
#include "MusicAssistantKit/Settings/MusicAssistantAddressInput.h"
#include "MusicAssistantKit/Settings/MusicAssistantAddressProposal.h"
#include "MusicAssistantKit/Settings/MusicAssistantConnectionTest.h"
#include "MusicAssistantKit/Settings/MusicAssistantLocationMessage.h"
#include "MusicAssistantKit/Settings/MusicAssistantServerStore.h"
#include "MusicAssistantKit/Settings/MusicAssistantSettingsStatus.h"
#include "MusicAssistantKit/Settings/MusicAssistantTokenStore.h"

#include "Support/CancellationSource.h"
#include "Support/SharedCompletion.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class QDebug;

namespace MusicAssistantKit {

class KeychainQueue;
class MusicAssistantActiveServer;
class WiFiNetworkProvider;

class MusicAssistantSettingsModel : public QObject {
    Q_OBJECT
public:
    // The connection test, as MusicAssistantConnectionTest::run; production binds a test value.
    using ConnectionTestRun = std::function<QCoro::Task<std::optional<MusicAssistantConnectionTest::Outcome>>(
        QUrl, std::optional<QString>, std::optional<MusicAssistantToken>, MusicAssistantConnectionTest::LoadStored,
        Support::CancellationToken)>;

    // Reads nothing: the list stays empty until appeared(). `wifi` may be null and must outlive
    // the model otherwise; `keychain` must outlive the model and every call it queued.
    MusicAssistantSettingsModel(MusicAssistantServerStore store, MusicAssistantTokenStoreFactory tokenStore,
                                ConnectionTestRun test, std::shared_ptr<MusicAssistantActiveServer> active,
                                WiFiNetworkProvider* wifi, KeychainQueue& keychain, QObject* parent = nullptr);
    // Cancels a running test; keychain answers that arrive later change nothing.
    ~MusicAssistantSettingsModel() override;

    // The binding of a production test to ConnectionTestRun.
    static ConnectionTestRun run(MusicAssistantConnectionTest test);

    // Observed state ---------------------------------------------------------------------------
    const QList<MusicAssistantServerConfiguration>& servers() const { return servers_; }
    std::optional<QUuid> selectedID() const { return selection_; }
    // Selects a row: commits the drafts of the row left, cancels its test, clears the token draft
    // and loads the new row's address. The id already selected changes nothing.
    void setSelectedID(std::optional<QUuid> id);
    const QString& addressText() const { return addressDraft_; }
    // Edits the address draft; a changed text turns the row's status untested.
    void setAddressText(const QString& text);
    const QString& tokenText() const { return enteredToken_; }
    // Edits the token draft; a changed text turns the row's status untested.
    void setTokenText(const QString& text);
    const QHash<QUuid, MusicAssistantSettingsStatus>& status() const { return status_; }
    // Per configuration: whether the keychain holds a token; no entry while not yet checked.
    const QHash<QUuid, bool>& hasStoredToken() const { return hasStoredToken_; }
    // The last keychain failure, shown under the token field. A failed save of the token draft
    // stays until the token is stored or changed (edited, removed): the checks made on appearing
    // do not clear it.
    const std::optional<QString>& tokenStoreError() const { return tokenStoreError_; }
    const std::optional<MusicAssistantLocationMessage>& locationMessage() const { return locationMessage_; }
    // Address moves reported by the discovery, one per configuration, until confirmed,
    // dismissed or made moot by a save.
    const QList<MusicAssistantAddressProposal>& addressProposals() const { return addressProposals_; }

    // Derived ----------------------------------------------------------------------------------
    std::optional<MusicAssistantServerConfiguration> selected() const;
    // The selected configuration's name; empty with nothing selected.
    QString name() const;
    // Renames the selected configuration (stored untrimmed) and saves.
    void setName(const QString& name);
    // None for a blank draft; otherwise what parse() finds wrong with it.
    std::optional<MusicAssistantAddressInput::Problem> addressProblem() const;
    QStringList networks() const;
    MusicAssistantSettingsStatus selectedStatus() const;
    bool isTesting() const;
    bool canTest() const;
    std::optional<bool> selectedHasStoredToken() const;
    // "Connected to Kitchen (version 2.3.1).", a failure's sentence, or none.
    std::optional<QString> statusMessage() const;
    // The id of the server in use, read from the shared holder; not observed.
    std::optional<QUuid> activeID() const;

    // The server list -------------------------------------------------------------------------
    // Stores a parsable address draft in the selected configuration.
    void commitAddress();
    // Appends "Music Assistant" at the placeholder address and selects it.
    void addServer();
    // Selects the configuration that already is this server, or adds it and selects it.
    void addDiscoveredServer(const MusicAssistantDiscoveredServer& server);
    // The discovery found the configuration's server (`serverID`) answering at `url`: records an
    // address proposal when the configuration is verified as exactly that server and its URL
    // differs. Nothing stored changes until confirmAddressProposal().
    void adoptDiscoveredAddress(const QUrl& url, const QUuid& configurationID, const QString& serverID);
    // Moves the configuration to its proposed URL (re-checked against the stored list), saves.
    void confirmAddressProposal(const QUuid& configurationID);
    void dismissAddressProposal(const QUuid& configurationID);
    // "<name> answers at a new address: <url>. Use it only if you moved this server; its token
    // will be sent there."
    QString addressProposalText(const MusicAssistantAddressProposal& proposal) const;
    // Removes the configuration, its statuses and its token; a selected row passes to its
    // neighbour.
    void removeServer(const QUuid& id);
    // Reorders like a list view's drag: `offsets` of the dragged rows and `destination`, both
    // counted in the list before the move.
    void move(QList<int> offsets, int destination);
    void addNetwork(const QString& name);
    void removeNetwork(const QString& name);
    // Adds the joined Wi-Fi network's name to the selected configuration, or sets the hint.
    QCoro::Task<void> useCurrentNetwork();

    // Appearing, tokens, tests and identity (MusicAssistantSettingsModelTokens.cpp) -------------
    // Loads the stored list, keeps the selection in it, reloads the address draft and queues the
    // keychain checks of every configuration.
    void appeared();
    // Commits the drafts and cancels the test. The token draft stays while its save is on its
    // way and after it failed, so a failed save loses nothing typed.
    void disappeared();
    // Saves the token draft now (Return in the token field).
    void submitToken();
    void removeToken();
    // Forgets the selected server's id and token, so the server now answering can be verified.
    void replaceIdentity();
    void testConnection();
    void cancelTest();
    // Returns when the running test, if any, has ended.
    QCoro::Task<void> waitForTest();
    // Returns when every keychain call queued so far has been answered and applied.
    QCoro::Task<void> waitForKeychain();

Q_SIGNALS:
    void serversChanged();
    void selectedIDChanged();
    void addressTextChanged();
    void tokenTextChanged();
    void statusChanged();
    void hasStoredTokenChanged();
    void tokenStoreErrorChanged();
    void locationMessageChanged();
    void addressProposalsChanged();
    // After every save of the list the store took (serversChanged also follows loads and edits
    // that were not saved).
    void serversSaved();
    // A save of the token draft failed while the settings were not on screen (the save the
    // closing window made): nobody sees the text under the token field then. `reason` is that
    // text.
    void tokenNotSaved(const QString& reason);

private:
    // The answer of one existence check made by appeared(): present, or the check threw.
    struct TokenCheck {
        QUuid id;
        std::optional<bool> exists;
    };
    // A token save queued by commitToken(); its result (false: the keychain refused) is what
    // apply() awaits. A commit of the same id and draft while it is queued joins it.
    struct PendingSave {
        QUuid id;
        QString token;
        Support::SharedCompletion<bool> result;
    };
    // The running test: its cancellation and its end.
    struct TestTask {
        std::shared_ptr<Support::CancellationSource> source;
        Support::SharedCompletion<void> done;
    };

    template <typename T>
    void assign(T& field, T value, void (MusicAssistantSettingsModel::*changed)())
    {
        if (field == value)
            return;
        field = std::move(value);
        (this->*changed)();
    }
    void setServers(QList<MusicAssistantServerConfiguration> servers);
    void setSelection(std::optional<QUuid> id);
    void setAddressDraft(QString text);
    void setEnteredToken(QString text);
    void setStatus(const QUuid& id, const MusicAssistantSettingsStatus& status);
    void setStoredToken(const QUuid& id, bool stored);
    void setTokenStoreError(std::optional<QString> text);
    void setLocationMessage(std::optional<MusicAssistantLocationMessage> message);
    void setAddressProposals(QList<MusicAssistantAddressProposal> proposals);

    std::optional<qsizetype> selectedIndex() const;
    std::optional<qsizetype> indexOf(const QUuid& id) const;
    void select(std::optional<QUuid> id);
    void loadDraft();
    void invalidate();
    void refreshActive();
    // Saves the list, then refreshActive() and serversSaved(), unless the store refused.
    void saveList();
    void dropSettledProposals();
    // Steps 1–5 of adopting a moved address: the index of the configuration to move, or none.
    std::optional<qsizetype> movableConfiguration(const QUrl& url, const QUuid& configurationID, const QString& serverID);
    void moveConfiguration(qsizetype index, const QUrl& url);

    // Queues the save of a dirty, non-blank token draft of the selected row. None when nothing
    // is to be saved, which counts as a success with nothing done.
    std::optional<Support::SharedCompletion<bool>> commitToken();
    void noteStoreFailure(std::exception_ptr error);
    // The token was changed (edited, removed): a failed save of the one before is no longer news.
    void forgetFailedTokenSave();
    void queueTokenDelete(const QUuid& id, const QString& account);
    // Applies a test's outcome up to the save of its typed token: the save the test must await
    // before finishConnected(), or none when the outcome is fully applied.
    std::optional<Support::SharedCompletion<bool>> apply(const MusicAssistantConnectionTest::Outcome& outcome,
                                                         const QUuid& id,
                                                         const std::optional<MusicAssistantToken>& typedToken);
    // Clears testTask when it still is the test of `source`.
    void endTest(const std::shared_ptr<Support::CancellationSource>& source);
    // The last step of a connected outcome, once the typed token's save answered.
    void finishConnected(const QUuid& id, const std::optional<QString>& version, bool tokenSaved);
    bool isListed(const QUuid& id) const { return indexOf(id).has_value(); }
    // Marks one more keychain call as queued; the guard's end marks it applied.
    Support::SharedCompletion<void> nextKeychainTicket();

    static QCoro::Task<void> applyTokenChecks(QPointer<MusicAssistantSettingsModel> self,
                                              QCoro::Task<QList<TokenCheck>> checking, Support::SharedCompletion<void> ticket);
    static QCoro::Task<void> applyTokenSave(QPointer<MusicAssistantSettingsModel> self, QCoro::Task<void> saving,
                                            QUuid id, QString draft, Support::SharedCompletion<bool> result,
                                            Support::SharedCompletion<void> ticket);
    static QCoro::Task<void> applyTokenDelete(QPointer<MusicAssistantSettingsModel> self, QCoro::Task<void> deleting,
                                              QUuid id, Support::SharedCompletion<void> ticket);
    static QCoro::Task<void> applyServerTokenDelete(QCoro::Task<void> deleting, Support::SharedCompletion<void> ticket);
    static QCoro::Task<void> runTest(QPointer<MusicAssistantSettingsModel> self, ConnectionTestRun test, QUrl url,
                                     std::optional<QString> serverID, std::optional<MusicAssistantToken> typedToken,
                                     MusicAssistantTokenStoreFactory tokenStore, KeychainQueue* keychain, QString account,
                                     QUuid id, std::shared_ptr<Support::CancellationSource> source,
                                     Support::SharedCompletion<void> done);

    MusicAssistantServerStore store_;
    MusicAssistantTokenStoreFactory tokenStore_;
    ConnectionTestRun test_;
    std::shared_ptr<MusicAssistantActiveServer> active_;
    WiFiNetworkProvider* wifi_;
    KeychainQueue& keychain_;
    std::optional<TestTask> testTask_;
    bool tokenDirty_ = false;
    std::optional<PendingSave> pendingSave_;
    bool shown_ = false;           // between appeared() and disappeared()
    bool tokenSaveFailed_ = false; // tokenStoreError tells of a failed save of the token draft
    Support::SharedCompletion<void> keychainApplied_;

    // Observed.
    QList<MusicAssistantServerConfiguration> servers_;
    std::optional<QUuid> selection_;
    QString addressDraft_;
    QString enteredToken_;
    QHash<QUuid, MusicAssistantSettingsStatus> status_;
    QHash<QUuid, bool> hasStoredToken_;
    std::optional<QString> tokenStoreError_;
    std::optional<MusicAssistantLocationMessage> locationMessage_;
    QList<MusicAssistantAddressProposal> addressProposals_;
};

// "MusicAssistantSettingsModel(redacted)".
QDebug operator<<(QDebug debug, const MusicAssistantSettingsModel& model);

} // namespace MusicAssistantKit
