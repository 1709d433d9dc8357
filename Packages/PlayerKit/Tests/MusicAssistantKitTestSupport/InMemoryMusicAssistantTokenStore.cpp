/*
 * Keychain's public methods lock its mutex themselves, while each store operation takes the
 * keychain's mutex and then calls enter, which relies on that lock being held. Within one
 * operation the call is logged and the set failure thrown before the map is touched. Stores and
 * factories reach the keychain through shared_from_this, which needs the keychain to be owned by a
 * shared_ptr already.
 */
#include "MusicAssistantKitTestSupport/InMemoryMusicAssistantTokenStore.h"

#include "MusicAssistantKit/Settings/MusicAssistantTokenStoreError.h"

#include <QThread>

namespace MusicAssistantKit {

std::shared_ptr<InMemoryMusicAssistantTokenStore> InMemoryMusicAssistantTokenStore::Keychain::store(const QString& account)
{
    return std::make_shared<InMemoryMusicAssistantTokenStore>(shared_from_this(), account);
}

MusicAssistantTokenStoreFactory InMemoryMusicAssistantTokenStore::Keychain::factory()
{
    return [keychain = shared_from_this()](const QString& account) -> std::shared_ptr<MusicAssistantTokenStore> {
        return keychain->store(account);
    };
}

std::optional<QString> InMemoryMusicAssistantTokenStore::Keychain::token(const QString& account) const
{
    std::lock_guard lock(mutex_);
    const auto found = tokens_.constFind(account);
    if (found == tokens_.cend())
        return std::nullopt;
    return *found;
}

void InMemoryMusicAssistantTokenStore::Keychain::setToken(const QString& account, const QString& token)
{
    std::lock_guard lock(mutex_);
    // QHash::insert replaces an existing account's text, so setToken and save overwrite rather
    // than add a second entry.
    tokens_.insert(account, token);
}

void InMemoryMusicAssistantTokenStore::Keychain::setFailure(Operation operation, std::optional<qint32> status)
{
    std::lock_guard lock(mutex_);
    if (status)
        failures_[operation] = *status;
    else
        failures_.erase(operation);
}

QList<InMemoryMusicAssistantTokenStore::Call> InMemoryMusicAssistantTokenStore::Keychain::calls() const
{
    std::lock_guard lock(mutex_);
    return calls_;
}

// Runs with mutex_ held by the calling store operation; logging comes before the failure check, so
// failing calls also appear in calls().
void InMemoryMusicAssistantTokenStore::Keychain::enter(Operation operation, const QString& account)
{
    calls_.append(Call{operation, account, QThread::currentThread()});
    const auto failure = failures_.find(operation);
    if (failure != failures_.end())
        throw MusicAssistantTokenStoreError::keychain(failure->second);
}

InMemoryMusicAssistantTokenStore::InMemoryMusicAssistantTokenStore(std::shared_ptr<Keychain> keychain, QString account)
    : keychain_(std::move(keychain)), account_(std::move(account))
{
}

std::optional<MusicAssistantToken> InMemoryMusicAssistantTokenStore::load()
{
    // The lock spans enter and the map access, so another thread cannot change the failures or the
    // token between the check and the read.
    std::lock_guard lock(keychain_->mutex_);
    keychain_->enter(Operation::load, account_);
    const auto found = keychain_->tokens_.constFind(account_);
    if (found == keychain_->tokens_.cend())
        return std::nullopt;
    return MusicAssistantToken(*found);
}

void InMemoryMusicAssistantTokenStore::save(const MusicAssistantToken& token)
{
    std::lock_guard lock(keychain_->mutex_);
    keychain_->enter(Operation::save, account_);
    keychain_->tokens_.insert(account_, token.rawValue());
}

void InMemoryMusicAssistantTokenStore::remove()
{
    std::lock_guard lock(keychain_->mutex_);
    keychain_->enter(Operation::remove, account_);
    // Removing an account that holds no token is a no-op, not an error.
    keychain_->tokens_.remove(account_);
}

bool InMemoryMusicAssistantTokenStore::exists()
{
    std::lock_guard lock(keychain_->mutex_);
    keychain_->enter(Operation::exists, account_);
    return keychain_->tokens_.contains(account_);
}

} // namespace MusicAssistantKit
