/*
 * Computes the SHA-256 and, optionally, the MD5 of a file by streaming it through a single 1 MiB
 * buffer, and checks digest texts. The path forms go through contentHashFeedFile: it opens the
 * file, checks the type of the open descriptor, reads to the end, and compares the byte count with
 * the size at open. The byte-array forms hash in memory instead. Failures throw
 * Support::PlainError carrying the system message for the errno.
 */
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

// 1 << 20 is 1048576 bytes per read.
constexpr qsizetype contentHashChunkBytes = 1 << 20;

[[noreturn]] void contentHashThrowReadError(int error)
{
    throw Support::PlainError(Support::systemMessage(error));
}

// Feeds every byte of the file to `sha` and, when given, to `md5`.
void contentHashFeedFile(const QString& path, QCryptographicHash& sha, QCryptographicHash* md5)
{
    const int fd = open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        contentHashThrowReadError(errno);
    // Closes the descriptor on every exit, including each throw below.
    struct FdCloser {
        int fd;
        ~FdCloser() { close(fd); }
    } closer{fd};

    struct stat status {};
    if (fstat(fd, &status) != 0)
        contentHashThrowReadError(errno);
    // A folder reports EISDIR; any other non-regular file reports EINVAL.
    if (S_ISDIR(status.st_mode))
        contentHashThrowReadError(EISDIR);
    if (!S_ISREG(status.st_mode))
        contentHashThrowReadError(EINVAL);

    QByteArray buffer(contentHashChunkBytes, Qt::Uninitialized);
    qint64 total = 0;
    for (;;) {
        const ssize_t got = read(fd, buffer.data(), static_cast<size_t>(buffer.size()));
        if (got < 0) {
            // A read interrupted by a signal is retried and does not count as a failure.
            if (errno == EINTR)
                continue;
            contentHashThrowReadError(errno);
        }
        if (got == 0)
            break;
        const QByteArrayView chunk(buffer.constData(), got);
        sha.addData(chunk);
        if (md5 != nullptr)
            md5->addData(chunk);
        total += got;
    }
    // For example, a file 3 MiB long at fstat that reaches end of file after 2 MiB throws EIO.
    if (total != static_cast<qint64>(status.st_size))
        contentHashThrowReadError(EIO); // truncated or grown while being read
}

QString contentHashHexText(const QCryptographicHash& hash)
{
    // toHex writes two lower-case digits per byte: 32 bytes give 64 digits and 16 give 32.
    return QString::fromLatin1(hash.result().toHex());
}

bool contentHashIsLowerHex(QStringView text, qsizetype length)
{
    // Checking the length first rejects wrong sizes without scanning the text.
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
    contentHashFeedFile(path, sha, nullptr);
    return contentHashHexText(sha);
}

QString SkinContentHash::hex(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

SkinDigests SkinContentHash::digests(const QString& path)
{
    QCryptographicHash sha(QCryptographicHash::Sha256);
    QCryptographicHash md5(QCryptographicHash::Md5);
    contentHashFeedFile(path, sha, &md5);
    return SkinDigests{contentHashHexText(sha), contentHashHexText(md5)};
}

SkinDigests SkinContentHash::digests(const QByteArray& bytes)
{
    return SkinDigests{hex(bytes), QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex())};
}

bool SkinContentHash::isValid(QStringView text)
{
    // 64 digits for SHA-256's 32 bytes; isValidMD5 uses 32 digits for MD5's 16 bytes.
    return contentHashIsLowerHex(text, 64);
}

bool SkinContentHash::isValidMD5(QStringView text)
{
    return contentHashIsLowerHex(text, 32);
}

} // namespace SkinLibrary
