// The keychain port of the one-time legacy clean-up: find and delete the generic-password items a
// former release kept for its Plex source, by their service attribute alone. Secrets are never
// read. Production is SecretServiceLegacyKeychain (libsecret); tests script the answers.
//
// Threads: both calls block and run on a worker thread, never the main thread (a Secret Service
// call can block for D-Bus's 25 s timeout). `token` is cancelled from another thread when the
// clean-up stops waiting; an implementation then returns as soon as it can, with a failure.
#pragma once

#include "Support/CancellationToken.h"

#include <QString>

namespace Tavlen {

struct LegacyKeychainAnswer {
    enum class Kind {
        found,    // search: at least one item matched; remove: the items are gone
        notFound, // nothing matched
        failed,   // the keychain refused or did not answer; `code` says why
    };
    Kind kind = Kind::notFound;
    int code = 0; // the keychain's error code when failed

    static LegacyKeychainAnswer found() { return {Kind::found, 0}; }
    static LegacyKeychainAnswer notFound() { return {Kind::notFound, 0}; }
    static LegacyKeychainAnswer failed(int code) { return {Kind::failed, code}; }
};

class LegacyKeychain {
public:
    virtual ~LegacyKeychain() = default;

    // Whether generic-password items with the attribute service = `service` exist.
    virtual LegacyKeychainAnswer search(const QString& service, Support::CancellationToken token) = 0;
    // Deletes every such item; `found` when done, `notFound` when nothing matched.
    virtual LegacyKeychainAnswer remove(const QString& service, Support::CancellationToken token) = 0;
};

} // namespace Tavlen
