// The token store over the Secret Service (libsecret): one item per configured server, found by
// the attributes "service" (defaultService() everywhere in the application) and "account" (the
// configuration's keychainAccount()), labelled "Tavlen Music Assistant token", holding the
// token's UTF-8 bytes as they are (stored as binary, so no byte is cut).
//
// Every call is one synchronous libsecret call on the calling thread (KeychainQueue's worker in
// the application). A store holds its two texts only. Each call is bounded: when it still runs
// after callBound (60 s: an unlock prompt nobody answers) it is cancelled and ends as keychain
// with the cancellation's code. Every libsecret error becomes keychain(code) with the error's
// message, remote D-Bus error names stripped.
#pragma once

#include "MusicAssistantKit/Settings/MusicAssistantTokenStore.h"

#include <QString>

#include <chrono>

namespace MusicAssistantKit {

class KeychainMusicAssistantTokenStore final : public MusicAssistantTokenStore {
public:
    static constexpr std::chrono::milliseconds defaultCallBound = std::chrono::seconds(60);

    // Touches nothing. A callBound of zero or less cancels each call before it starts.
    KeychainMusicAssistantTokenStore(QString service, QString account,
                                     std::chrono::milliseconds callBound = defaultCallBound);

    // "co.quorbel.tavlen.musicAssistant"
    static const QString& defaultService();
    // "Tavlen Music Assistant token"
    static const QString& label();
    // Stores of defaultService() by account.
    static MusicAssistantTokenStoreFactory factory();

    const QString& service() const { return service_; }
    const QString& account() const { return account_; }

    // MusicAssistantTokenStore
    std::optional<MusicAssistantToken> load() override;
    void save(const MusicAssistantToken& token) override;
    void remove() override;
    bool exists() override;

private:
    QString service_;
    QString account_;
    std::chrono::milliseconds callBound_;
};

} // namespace MusicAssistantKit
