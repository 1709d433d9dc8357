/*
 * Checks a detached Ed25519 signature with libsodium, after checking the sizes of the key and the
 * signature.
 */
#include "Updates/UpdateSignature.h"

#include <sodium.h>

namespace Tavlen {

bool UpdateSignature::verify(const QByteArray& bytes, const QByteArray& signature, const QByteArray& publicKey)
{
    // sodium_init runs once, on the first call; if it failed, every later call returns false.
    static const bool ready = sodium_init() >= 0;
    if (!ready || publicKey.size() != publicKeyBytes || signature.size() != signatureBytes)
        return false;
    // Zero from libsodium means the signature verifies.
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.constData()),
                                       reinterpret_cast<const unsigned char*>(bytes.constData()),
                                       static_cast<unsigned long long>(bytes.size()),
                                       reinterpret_cast<const unsigned char*>(publicKey.constData())) == 0;
}

} // namespace Tavlen
