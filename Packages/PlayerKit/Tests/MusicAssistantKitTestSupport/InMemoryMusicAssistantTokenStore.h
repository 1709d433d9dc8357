// Token stores for tests: every store made by one InMemoryMusicAssistantTokenStore::Keychain
// shares its map (account → token text), so a test sees what another store of the same keychain
// saved. A failure status can be set per operation (the call then throws keychain(status) and
// changes nothing), and every call is logged with its account and calling thread, so tests can
// check that calls stay off the GUI thread and come in order.
//
// Threads: every member may be called from any thread.
#pragma once

#include "MusicAssistantKit/Settings/MusicAssistantTokenStore.h"

#include <QHash>
#include <QList>
#include <QString>

#include <map>
#include <memory>
#include <mutex>
#include <optional>

class QThread;

namespace MusicAssistantKit {

class InMemoryMusicAssistantTokenStore final : public MusicAssistantTokenStore {
public:
    enum class Operation { load, save, remove, exists };

    struct Call {
        Operation operation;
        QString account;
        QThread* thread;
    };

    // The backing map shared by the stores of one test; made with std::make_shared, and kept
    // alive by the stores and factories made from it.
    class Keychain : public std::enable_shared_from_this<Keychain> {
    public:
        // A store of `account` over this keychain.
        std::shared_ptr<InMemoryMusicAssistantTokenStore> store(const QString& account);
        // Makes stores over this keychain.
        MusicAssistantTokenStoreFactory factory();

        // The stored text of an account.
        std::optional<QString> token(const QString& account) const;
        void setToken(const QString& account, const QString& token);
        // Operation `operation` throws keychain(status) from now on; none: it works again.
        void setFailure(Operation operation, std::optional<qint32> status);
        QList<Call> calls() const;

    private:
        friend class InMemoryMusicAssistantTokenStore;
        // Logs the call and throws the failure set for it.
        void enter(Operation operation, const QString& account);

        mutable std::mutex mutex_;
        QHash<QString, QString> tokens_;
        std::map<Operation, qint32> failures_;
        QList<Call> calls_;
    };

    InMemoryMusicAssistantTokenStore(std::shared_ptr<Keychain> keychain, QString account);

    // MusicAssistantTokenStore
    std::optional<MusicAssistantToken> load() override;
    void save(const MusicAssistantToken& token) override;
    void remove() override;
    bool exists() override;

private:
    std::shared_ptr<Keychain> keychain_;
    QString account_;
};

} // namespace MusicAssistantKit
