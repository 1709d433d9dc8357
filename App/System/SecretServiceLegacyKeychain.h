// The legacy keychain on the Secret Service (libsecret), in the project's one keychain schema:
// searched with secret_password_search_sync (all matches, secrets not loaded) and deleted with
// secret_password_clear_sync. A GError becomes a failure with the error's code; the cancellation
// token cancels the call through a GCancellable.
#pragma once

#include "LegacyKeychain.h"

namespace Tavlen {

class SecretServiceLegacyKeychain final : public LegacyKeychain {
public:
    // LegacyKeychain
    LegacyKeychainAnswer search(const QString& service, Support::CancellationToken token) override;
    LegacyKeychainAnswer remove(const QString& service, Support::CancellationToken token) override;
};

} // namespace Tavlen
