#include "SkinLibrary/SkinContentHash.h"

#include "Support/SystemMessage.h"
#include "Support/UserFacingError.h"

#include <QCryptographicHash>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace SkinLibrary {

namespace {

constexpr qsizetype contentHashChunkBytes = 1 << 20;

[[noreturn]] void throwReadError(int error)
{
    throw Support::PlainError(Support::systemMessage(error));
}

// Feeds every byte of the file to `sha` and, when given, to `md5`.
void feedFile(const QString& path, QCryptographicHash& sha, QCryptographicHash* md5)
{
    const int fd = open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throwReadError(errno);
    struct FdCloser {
        int fd;
        ~FdCloser() { close(fd); }
    } closer{fd};

    struct stat status {};
    if (fstat(fd, &status) != 0)
        throwReadError(errno);
    if (S_ISDIR(status.st_mode))
        throwReadError(EISDIR);
    if (!S_ISREG(status.st_mode))
        throwReadError(EINVAL);

    QByteArray buffer(contentHashChunkBytes, Qt::Uninitialized);
    qint64 total = 0;
    for (;;) {
        const ssize_t got = read(fd, buffer.data(), static_cast<size_t>(buffer.size()));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throwReadError(errno);
        }
        if (got == 0)
            break;
        const QByteArrayView chunk(buffer.constData(), got);
        sha.addData(chunk);
        if (md5 != nullptr)
            md5->addData(chunk);
        total += got;
    }
    if (total != static_cast<qint64>(status.st_size))
        throwReadError(EIO); // truncated or grown while being read
}

QString hexText(const QCryptographicHash& hash)
{
    return QString::fromLatin1(hash.result().toHex());
}

bool isLowerHex(QStringView text, qsizetype length)
{
    if (text.size() != length)
        return false; // every valid digit is one UTF-16 unit and one UTF-8 byte
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (!((u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f')))
            return false;
    }
    return true;
}

} // namespace

QString SkinContentHash::hex(const QString& path)
{
    QCryptographicHash sha(QCryptographicHash::Sha256);
    feedFile(path, sha, nullptr);
    return hexText(sha);
}

QString SkinContentHash::hex(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

SkinDigests SkinContentHash::digests(const QString& path)
{
    QCryptographicHash sha(QCryptographicHash::Sha256);
    QCryptographicHash md5(QCryptographicHash::Md5);
    feedFile(path, sha, &md5);
    return SkinDigests{hexText(sha), hexText(md5)};
}

SkinDigests SkinContentHash::digests(const QByteArray& bytes)
{
    return SkinDigests{hex(bytes), QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex())};
}

bool SkinContentHash::isValid(QStringView text)
{
    return isLowerHex(text, 64);
}

bool SkinContentHash::isValidMD5(QStringView text)
{
    return isLowerHex(text, 32);
}

} // namespace SkinLibrary
