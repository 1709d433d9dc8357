// Ed25519 signatures of update files (libsodium's crypto_sign_verify_detached), checked against
// the key built into the application. The file is mapped, not read into memory.
#pragma once

#include <QByteArray>
#include <QString>

namespace Tavlen {

class UpdateSignature {
public:
    static constexpr int publicKeyBytes = 32;
    static constexpr int signatureBytes = 64;

    // Whether `signature` signs exactly `bytes` for `publicKey`. A key that is not 32 bytes or a
    // signature that is not 64 bytes verifies nothing.
    static bool verify(const QByteArray& bytes, const QByteArray& signature, const QByteArray& publicKey);
    // The same for the whole content of the file at `path`; false when it cannot be read.
    static bool verifyFile(const QString& path, const QByteArray& signature, const QByteArray& publicKey);
};

} // namespace Tavlen
