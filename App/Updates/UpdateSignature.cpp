#include "Updates/UpdateSignature.h"

#include <QFile>

#include <sodium.h>

namespace Tavlen {

namespace {

bool updateSignatureReady()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}

bool updateSignatureCheck(const unsigned char* bytes, qint64 length, const QByteArray& signature,
                          const QByteArray& publicKey)
{
    if (!updateSignatureReady() || publicKey.size() != UpdateSignature::publicKeyBytes ||
        signature.size() != UpdateSignature::signatureBytes)
        return false;
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.constData()), bytes,
                                       static_cast<unsigned long long>(length),
                                       reinterpret_cast<const unsigned char*>(publicKey.constData())) == 0;
}

} // namespace

bool UpdateSignature::verify(const QByteArray& bytes, const QByteArray& signature, const QByteArray& publicKey)
{
    return updateSignatureCheck(reinterpret_cast<const unsigned char*>(bytes.constData()), bytes.size(), signature,
                                publicKey);
}

bool UpdateSignature::verifyFile(const QString& path, const QByteArray& signature, const QByteArray& publicKey)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const qint64 size = file.size();
    if (size == 0)
        return verify(QByteArray(), signature, publicKey);
    const uchar* mapped = file.map(0, size);
    if (!mapped)
        return false;
    const bool valid = updateSignatureCheck(mapped, size, signature, publicKey);
    file.unmap(const_cast<uchar*>(mapped));
    return valid;
}

} // namespace Tavlen
