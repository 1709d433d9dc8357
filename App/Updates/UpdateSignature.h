// Ed25519 signatures (libsodium's crypto_sign_verify_detached) of the update feed's statement,
// checked against the key built into the application.
#pragma once

#include <QByteArray>

namespace Tavlen {

class UpdateSignature {
public:
    static constexpr int publicKeyBytes = 32;
    static constexpr int signatureBytes = 64;

    // Whether `signature` signs exactly `bytes` for `publicKey`. A key that is not 32 bytes or a
    // signature that is not 64 bytes verifies nothing.
    static bool verify(const QByteArray& bytes, const QByteArray& signature, const QByteArray& publicKey);
};

} // namespace Tavlen
