// The settings model's tokens, tests and identity: appearing and disappearing, the token draft
// and the keychain behind it, the connection test of the selected server with its status, the
// status line, and replacing a server's identity.
//
// Keychain calls are made in jobs on the KeychainQueue (never on the GUI thread) and each job's
// answer is applied by a small coroutine that resumes queued on the GUI thread. The queue runs
// jobs in order and their resumptions are posted in that order, so answers apply in the order
// the calls were made. An answer for a server no longer in the list changes nothing but the log.
#include "MusicAssistantKit/Settings/MusicAssistantSettingsModel.h"

#include "MusicAssistantKit/Settings/KeychainQueue.h"
#include "MusicAssistantKit/Settings/MusicAssistantSettingsLog.h"
#include "MusicAssistantKit/Settings/MusicAssistantTokenStoreError.h"

#include "Support/CancelledError.h"
#include "Support/UserFacingError.h"
#include "Support/PlatformWords.h"

namespace MusicAssistantKit {

namespace {

// Settles a completion however the coroutine holding it ends.
struct SettingsModelSettleOnExit {
    Support::SharedCompletion<void> done;
    ~SettingsModelSettleOnExit() { done.resolve(); }
};

const QString& settingsModelCheckFailedText()
{
    static const QString text =
        Support::PlatformWords::apply(QStringLiteral("The Keychain could not be checked for a saved token."));
    return text;
}

const QString& settingsModelUnusableText()
{
    static const QString text = Support::PlatformWords::apply(QStringLiteral("The Keychain could not be used."));
    return text;
}

// The stored token of an account, read on the keychain's queue.
QCoro::Task<std::optional<MusicAssistantToken>> settingsModelLoadToken(MusicAssistantTokenStoreFactory tokenStore,
                                                                      KeychainQueue* keychain, QString account)
{
    auto loading = keychain->run([tokenStore, account] { return tokenStore(account)->load(); });
    co_return co_await std::move(loading);
}

void settingsModelLogDeleteFailure(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const MusicAssistantTokenStoreError& refused) {
        qCInfo(lcMusicAssistantSettings, "token delete failed %d (%s)", int(refused.status()),
               qUtf8Printable(refused.message()));
    } catch (...) {
        qCInfo(lcMusicAssistantSettings, "token delete failed");
    }
}

} // namespace

Support::SharedCompletion<void> MusicAssistantSettingsModel::nextKeychainTicket()
{
    Support::SharedCompletion<void> ticket;
    keychainApplied_ = ticket;
    return ticket;
}

QCoro::Task<void> MusicAssistantSettingsModel::waitForKeychain()
{
    auto waiting = keychainApplied_.wait();
    co_await std::move(waiting);
}

// Appearing ---------------------------------------------------------------------------------------

void MusicAssistantSettingsModel::appeared()
{
    shown_ = true;
    // 1.
    setServers(store_.load());
    // 2. Set directly: nothing committed, no test cancelled, the token draft kept.
    if (!selection_ || !isListed(*selection_))
        setSelection(servers_.isEmpty() ? std::nullopt : std::optional<QUuid>(servers_.constFirst().id));
    // 3. Also when the selection did not change.
    loadDraft();
    // 4–6, when the keychain answers: one job checks every configuration in list order.
    QList<std::pair<QUuid, QString>> accounts;
    for (const MusicAssistantServerConfiguration& configuration : std::as_const(servers_))
        accounts.append({configuration.id, configuration.keychainAccount()});
    auto checking = keychain_.run([tokenStore = tokenStore_, accounts] {
        QList<TokenCheck> checks;
        for (const auto& [id, account] : accounts) {
            TokenCheck check{id, std::nullopt};
            try {
                check.exists = tokenStore(account)->exists();
            } catch (...) {
            }
            checks.append(check);
        }
        return checks;
    });
    applyTokenChecks(QPointer<MusicAssistantSettingsModel>(this), std::move(checking), nextKeychainTicket());
}

QCoro::Task<void> MusicAssistantSettingsModel::applyTokenChecks(QPointer<MusicAssistantSettingsModel> self,
                                                                QCoro::Task<QList<TokenCheck>> checking,
                                                                Support::SharedCompletion<void> ticket)
{
    const SettingsModelSettleOnExit applied{std::move(ticket)};
    QList<TokenCheck> checks;
    try {
        checks = co_await std::move(checking);
    } catch (...) {
        co_return; // the queue went first
    }
    if (!self)
        co_return;
    long failed = 0;
    for (const TokenCheck& check : std::as_const(checks)) {
        if (!check.exists) {
            ++failed; // the entry keeps its earlier value
            continue;
        }
        if (self->isListed(check.id))
            self->setStoredToken(check.id, *check.exists);
    }
    // A failed save of the token draft is news until the token is stored or changed: an
    // answered check does not clear it.
    if (!self->tokenSaveFailed_)
        self->setTokenStoreError(failed > 0 ? std::optional<QString>(settingsModelCheckFailedText()) : std::nullopt);
    qCInfo(lcMusicAssistantSettings, "appeared: %ld servers, %ld token checks failed", long(checks.size()), failed);
}

void MusicAssistantSettingsModel::disappeared()
{
    shown_ = false;
    commitAddress();
    commitToken();
    cancelTest();
}

// The token draft ---------------------------------------------------------------------------------

void MusicAssistantSettingsModel::setTokenText(const QString& text)
{
    if (text == enteredToken_)
        return;
    setEnteredToken(text);
    tokenDirty_ = true;
    forgetFailedTokenSave();
    invalidate();
}

void MusicAssistantSettingsModel::submitToken()
{
    commitToken();
}

std::optional<Support::SharedCompletion<bool>> MusicAssistantSettingsModel::commitToken()
{
    // 1–3.
    if (!tokenDirty_)
        return std::nullopt;
    const std::optional<qsizetype> index = selectedIndex();
    if (!index)
        return std::nullopt;
    const QString trimmed = enteredToken_.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const QUuid id = servers_.at(*index).id;
    if (pendingSave_ && pendingSave_->id == id && pendingSave_->token == trimmed)
        return pendingSave_->result;
    // 4, 5, when the keychain answers.
    Support::SharedCompletion<bool> result;
    pendingSave_ = PendingSave{id, trimmed, result};
    const QString account = servers_.at(*index).keychainAccount();
    auto saving = keychain_.run(
        [tokenStore = tokenStore_, account, token = MusicAssistantToken(trimmed)] { tokenStore(account)->save(token); });
    applyTokenSave(QPointer<MusicAssistantSettingsModel>(this), std::move(saving), id, enteredToken_, result,
                   nextKeychainTicket());
    return result;
}

QCoro::Task<void> MusicAssistantSettingsModel::applyTokenSave(QPointer<MusicAssistantSettingsModel> self,
                                                              QCoro::Task<void> saving, QUuid id, QString draft,
                                                              Support::SharedCompletion<bool> result,
                                                              Support::SharedCompletion<void> ticket)
{
    const SettingsModelSettleOnExit applied{std::move(ticket)};
    std::exception_ptr failure;
    try {
        co_await std::move(saving);
    } catch (const Support::CancelledError&) {
        result.reject(std::current_exception()); // the queue went first
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        result.reject(std::make_exception_ptr(Support::CancelledError()));
        co_return;
    }
    // A commit of the same id and draft joins a queued save, so a match is this save.
    if (self->pendingSave_ && self->pendingSave_->id == id && self->pendingSave_->token == draft.trimmed())
        self->pendingSave_.reset();
    if (!self->isListed(id)) {
        // Removed meanwhile: its delete is queued after this save.
        result.resolve(!failure);
        co_return;
    }
    if (failure) {
        // The draft and tokenDirty stay, so the next commit tries again; the failure stays shown
        // until the token is stored or changed, and one the closing window made is told at once.
        self->noteStoreFailure(failure);
        self->tokenSaveFailed_ = true;
        if (!self->shown_ && self->tokenStoreError_)
            Q_EMIT self->tokenNotSaved(*self->tokenStoreError_);
        result.resolve(false);
        co_return;
    }
    self->setStoredToken(id, true);
    self->tokenSaveFailed_ = false;
    self->setTokenStoreError(std::nullopt);
    // Only the draft the save was made from is cleared, and only on its own row.
    if (self->selection_ == id && self->enteredToken_ == draft) {
        self->setEnteredToken(QString());
        self->tokenDirty_ = false;
    }
    qCInfo(lcMusicAssistantSettings, "token saved");
    result.resolve(true);
}

void MusicAssistantSettingsModel::noteStoreFailure(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const MusicAssistantTokenStoreError& refused) {
        setTokenStoreError(refused.description());
        qCInfo(lcMusicAssistantSettings, "token store failed %d (%s)", int(refused.status()),
               qUtf8Printable(refused.message()));
    } catch (const Support::UserFacingError& other) {
        const QString description = other.description();
        setTokenStoreError(description.isEmpty() ? settingsModelUnusableText() : description);
    } catch (...) {
        setTokenStoreError(settingsModelUnusableText());
    }
}

void MusicAssistantSettingsModel::forgetFailedTokenSave()
{
    if (!std::exchange(tokenSaveFailed_, false))
        return;
    setTokenStoreError(std::nullopt);
}

void MusicAssistantSettingsModel::removeToken()
{
    // 1.
    const std::optional<qsizetype> index = selectedIndex();
    if (!index)
        return;
    const QUuid id = servers_.at(*index).id;
    // 2, 3.
    cancelTest();
    setEnteredToken(QString());
    tokenDirty_ = false;
    forgetFailedTokenSave();
    // 4, when the keychain answers.
    queueTokenDelete(id, servers_.at(*index).keychainAccount());
    // 5.
    setStatus(id, MusicAssistantSettingsStatus::untested());
}

void MusicAssistantSettingsModel::queueTokenDelete(const QUuid& id, const QString& account)
{
    auto deleting = keychain_.run([tokenStore = tokenStore_, account] { tokenStore(account)->remove(); });
    applyTokenDelete(QPointer<MusicAssistantSettingsModel>(this), std::move(deleting), id, nextKeychainTicket());
}

QCoro::Task<void> MusicAssistantSettingsModel::applyTokenDelete(QPointer<MusicAssistantSettingsModel> self,
                                                                QCoro::Task<void> deleting, QUuid id,
                                                                Support::SharedCompletion<void> ticket)
{
    const SettingsModelSettleOnExit applied{std::move(ticket)};
    std::exception_ptr failure;
    try {
        co_await std::move(deleting);
    } catch (const Support::CancelledError&) {
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || !self->isListed(id))
        co_return;
    if (failure) {
        self->noteStoreFailure(failure); // hasStoredToken keeps its entry
        co_return;
    }
    self->setStoredToken(id, false);
    self->setTokenStoreError(std::nullopt);
    qCInfo(lcMusicAssistantSettings, "token removed");
}

QCoro::Task<void> MusicAssistantSettingsModel::applyServerTokenDelete(QCoro::Task<void> deleting,
                                                                      Support::SharedCompletion<void> ticket)
{
    const SettingsModelSettleOnExit applied{std::move(ticket)};
    try {
        co_await std::move(deleting);
    } catch (const Support::CancelledError&) {
    } catch (...) {
        settingsModelLogDeleteFailure(std::current_exception());
    }
}

void MusicAssistantSettingsModel::replaceIdentity()
{
    // 1.
    const std::optional<qsizetype> index = selectedIndex();
    if (!index)
        return;
    const QUuid id = servers_.at(*index).id;
    const QString account = servers_.at(*index).keychainAccount();
    // 2.
    cancelTest();
    // 3. Saved even when it has no server id; a server in use stops being in use.
    QList<MusicAssistantServerConfiguration> servers = servers_;
    servers[*index].address.serverID = std::nullopt;
    setServers(std::move(servers));
    saveList();
    // 4.
    setEnteredToken(QString());
    tokenDirty_ = false;
    forgetFailedTokenSave();
    // 5, when the keychain answers.
    queueTokenDelete(id, account);
    // 6, 7.
    setStatus(id, MusicAssistantSettingsStatus::untested());
    qCInfo(lcMusicAssistantSettings, "identity replaced");
}

// The connection test -----------------------------------------------------------------------------

void MusicAssistantSettingsModel::testConnection()
{
    // 1.
    commitAddress();
    cancelTest();
    // 2.
    const std::optional<qsizetype> index = selectedIndex();
    if (!index)
        return;
    const MusicAssistantServerConfiguration configuration = servers_.at(*index);
    // 3. No traffic for an address that does not parse.
    const auto parsed = MusicAssistantAddressInput::parse(addressDraft_);
    if (const auto* problem = std::get_if<MusicAssistantAddressInput::Problem>(&parsed)) {
        setStatus(configuration.id,
                  MusicAssistantSettingsStatus::failed(MusicAssistantConnectionFailure::invalidAddress(*problem)));
        return;
    }
    // 4. The draft is not saved yet.
    std::optional<MusicAssistantToken> typedToken;
    if (tokenDirty_ && !enteredToken_.trimmed().isEmpty())
        typedToken = MusicAssistantToken(enteredToken_.trimmed());
    // 5.
    setStatus(configuration.id, MusicAssistantSettingsStatus::testing());
    qCInfo(lcMusicAssistantSettings, "test started");
    // 6.
    TestTask task{std::make_shared<Support::CancellationSource>(), Support::SharedCompletion<void>()};
    testTask_ = task;
    runTest(QPointer<MusicAssistantSettingsModel>(this), test_, std::get<QUrl>(parsed), configuration.address.serverID,
            std::move(typedToken), tokenStore_, &keychain_, configuration.keychainAccount(), configuration.id,
            task.source, task.done);
}

QCoro::Task<void> MusicAssistantSettingsModel::runTest(QPointer<MusicAssistantSettingsModel> self, ConnectionTestRun test,
                                                       QUrl url, std::optional<QString> serverID,
                                                       std::optional<MusicAssistantToken> typedToken,
                                                       MusicAssistantTokenStoreFactory tokenStore, KeychainQueue* keychain,
                                                       QString account, QUuid id,
                                                       std::shared_ptr<Support::CancellationSource> source,
                                                       Support::SharedCompletion<void> done)
{
    const SettingsModelSettleOnExit ended{std::move(done)};
    const Support::CancellationToken cancel = source->token();
    MusicAssistantConnectionTest::LoadStored loadStored = [tokenStore, keychain, account] {
        return settingsModelLoadToken(tokenStore, keychain, account);
    };
    std::optional<MusicAssistantConnectionTest::Outcome> outcome;
    try {
        auto running = test(std::move(url), std::move(serverID), typedToken, std::move(loadStored), cancel);
        outcome = co_await std::move(running);
    } catch (...) {
        // The run reports failures as outcomes; anything thrown ends the test like a cancellation.
    }
    // 7.
    if (!self || cancel.isCancelled())
        co_return;
    if (!outcome) {
        self->endTest(source);
        co_return;
    }
    std::optional<Support::SharedCompletion<bool>> saving = self->apply(*outcome, id, typedToken);
    if (saving) {
        // apply() step 4: the status stays testing until the keychain answers the save.
        bool saved = false;
        try {
            auto waiting = saving->wait();
            saved = co_await std::move(waiting);
        } catch (...) {
            if (self)
                self->endTest(source);
            co_return; // the queue went
        }
        if (!self || cancel.isCancelled())
            co_return;
        self->finishConnected(id, outcome->info()->serverVersion, saved);
    }
    self->endTest(source);
}

void MusicAssistantSettingsModel::endTest(const std::shared_ptr<Support::CancellationSource>& source)
{
    if (testTask_ && testTask_->source == source)
        testTask_.reset();
}

std::optional<Support::SharedCompletion<bool>>
MusicAssistantSettingsModel::apply(const MusicAssistantConnectionTest::Outcome& outcome, const QUuid& id,
                                   const std::optional<MusicAssistantToken>& typedToken)
{
    // 1 (testTask) happens when the test task ends. 2.
    const std::optional<qsizetype> index = indexOf(id);
    if (!index)
        return std::nullopt;
    // 3. The server id, the name and the token stay.
    if (const MusicAssistantConnectionFailure* failure = outcome.failure()) {
        setStatus(id, MusicAssistantSettingsStatus::failed(*failure));
        qCInfo(lcMusicAssistantSettings, "test failed");
        return std::nullopt;
    }
    // 4.
    const MAServerInfo& info = *outcome.info();
    QList<MusicAssistantServerConfiguration> servers = servers_;
    MusicAssistantServerConfiguration& configuration = servers[*index];
    // 4.1.
    configuration.address.serverID = info.serverID;
    // 4.2. A name the user chose is never replaced.
    if (MusicAssistantServerConfiguration::isGenericName(configuration.name)) {
        if (info.name && !MusicAssistantServerConfiguration::isGenericName(info.name))
            configuration.name = *info.name;
        else if (configuration.name != MusicAssistantServerConfiguration::defaultName())
            configuration.name = MusicAssistantServerConfiguration::defaultName();
    }
    // 4.3. Always saved.
    setServers(std::move(servers));
    saveList();
    // 4.4.
    if (typedToken && selection_ == id) {
        std::optional<Support::SharedCompletion<bool>> saving = commitToken();
        if (saving)
            return saving;
    }
    // 4.5.
    finishConnected(id, info.serverVersion, true);
    return std::nullopt;
}

void MusicAssistantSettingsModel::finishConnected(const QUuid& id, const std::optional<QString>& version, bool tokenSaved)
{
    const std::optional<qsizetype> index = indexOf(id);
    if (!index)
        return;
    if (!tokenSaved) {
        setStatus(id, MusicAssistantSettingsStatus::failed(
                          MusicAssistantConnectionFailure::keychain(tokenStoreError_.value_or(QString()))));
        qCInfo(lcMusicAssistantSettings, "test connected");
        return;
    }
    setStatus(id, MusicAssistantSettingsStatus::connected(servers_.at(*index).displayName(), version));
    qCInfo(lcMusicAssistantSettings, "test connected");
}

void MusicAssistantSettingsModel::cancelTest()
{
    // 1. The run sees the cancellation and returns no outcome.
    if (testTask_) {
        testTask_->source->cancel();
        testTask_.reset();
    }
    // 2.
    if (selection_ && status_.value(*selection_, MusicAssistantSettingsStatus::untested())
                          == MusicAssistantSettingsStatus::testing())
        setStatus(*selection_, MusicAssistantSettingsStatus::untested());
}

QCoro::Task<void> MusicAssistantSettingsModel::waitForTest()
{
    if (!testTask_)
        co_return;
    auto waiting = testTask_->done.wait();
    co_await std::move(waiting);
}

// The status line ---------------------------------------------------------------------------------

MusicAssistantSettingsStatus MusicAssistantSettingsModel::selectedStatus() const
{
    if (!selection_)
        return MusicAssistantSettingsStatus::untested();
    return status_.value(*selection_, MusicAssistantSettingsStatus::untested());
}

bool MusicAssistantSettingsModel::isTesting() const
{
    return selectedStatus().kind() == MusicAssistantSettingsStatus::Kind::testing;
}

bool MusicAssistantSettingsModel::canTest() const
{
    return selectedIndex() && !isTesting()
           && std::holds_alternative<QUrl>(MusicAssistantAddressInput::parse(addressDraft_));
}

std::optional<bool> MusicAssistantSettingsModel::selectedHasStoredToken() const
{
    if (!selection_)
        return std::nullopt;
    const auto found = hasStoredToken_.constFind(*selection_);
    if (found == hasStoredToken_.cend())
        return std::nullopt;
    return *found;
}

std::optional<QString> MusicAssistantSettingsModel::statusMessage() const
{
    const MusicAssistantSettingsStatus status = selectedStatus();
    switch (status.kind()) {
    case MusicAssistantSettingsStatus::Kind::connected: {
        QString text = QStringLiteral("Connected");
        if (status.name())
            text += QStringLiteral(" to ") + *status.name();
        if (status.version())
            text += QStringLiteral(" (version ") + *status.version() + u')';
        return text + u'.';
    }
    case MusicAssistantSettingsStatus::Kind::failed:
        return status.failure()->message();
    case MusicAssistantSettingsStatus::Kind::untested:
    case MusicAssistantSettingsStatus::Kind::testing:
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace MusicAssistantKit
