// The token of one configured server, kept apart from the settings. A store is bound to one
// account (the configuration's keychainAccount()); every call goes to the backing store.
//
// The calls are synchronous and may block (the Secret Service may wait on an unlock prompt):
// the application makes them on KeychainQueue, never on the GUI thread. Each throws
// MusicAssistantTokenStoreError when the store refuses.
#pragma once

#include "MusicAssistantKit/MusicAssistantToken.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace MusicAssistantKit {

class MusicAssistantTokenStore {
public:
    virtual ~MusicAssistantTokenStore() = default;

    // The stored token, or none when there is none (or its bytes are not UTF-8).
    virtual std::optional<MusicAssistantToken> load() = 0;
    // Stores `token`, replacing any earlier one for the account.
    virtual void save(const MusicAssistantToken& token) = 0;
    // Removes the stored token; removing one that is not there succeeds.
    virtual void remove() = 0;
    // Whether a token is stored, without reading it.
    virtual bool exists() = 0;
};

// Makes the token store of an account. Callable from any thread.
using MusicAssistantTokenStoreFactory = std::function<std::shared_ptr<MusicAssistantTokenStore>(const QString& account)>;

} // namespace MusicAssistantKit
