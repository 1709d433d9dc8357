/*
 * Opens user-chosen paths with POSIX calls so that only regular files are read. openRegularFile
 * opens non-blocking, checks the type on the descriptor with fstat, then restores blocking mode.
 * readRegularFile builds on it and reads the whole file in 64 KiB chunks under a byte cap. readAt
 * does positional reads on an open descriptor. Failures throw RegularFileError, which turns errno
 * into a message.
 */
#include "Support/RegularFile.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Support {

namespace {

RegularFileError::Kind kindForOpenError(int error)
{
    // Maps errno from open or fstat: missing paths become notFound, special files that refuse an
    // open become notRegularFile, and anything else becomes unreadable.
    switch (error) {
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
        return RegularFileError::Kind::notFound;
    case ENXIO: // a socket, or a FIFO without a writer on some systems
    case ENODEV:
    case EISDIR:
        return RegularFileError::Kind::notRegularFile;
    default:
        return RegularFileError::Kind::unreadable;
    }
}

} // namespace

QString RegularFileError::description() const
{
    const QString name = QFileInfo(path).fileName();
    switch (kind) {
    case Kind::notFound:
        return QStringLiteral("The file “%1” could not be found.").arg(name);
    case Kind::notRegularFile:
        return QStringLiteral("“%1” is not a regular file.").arg(name);
    case Kind::tooLarge:
        return QStringLiteral("The file “%1” is too large.").arg(name);
    case Kind::unreadable:
        return QStringLiteral("The file “%1” could not be read.").arg(name);
    }
    return {};
}

int openRegularFile(const QString& path)
{
    // Non-blocking, so that opening a FIFO cannot wait for a writer; cleared once the descriptor
    // is known to be a regular file.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        throw RegularFileError(kindForOpenError(errno), path);
    // The guard closes the descriptor on every throw below; dismiss() hands it to the caller only
    // on success.
    auto closing = qScopeGuard([fd] { ::close(fd); });
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        throw RegularFileError(kindForOpenError(errno), path);
    if (!S_ISREG(info.st_mode))
        throw RegularFileError(RegularFileError::Kind::notRegularFile, path);
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0)
        throw RegularFileError(RegularFileError::Kind::unreadable, path);
    closing.dismiss();
    return fd;
}

QByteArray readRegularFile(const QString& path, qint64 maxBytes)
{
    const int fd = openRegularFile(path);
    const auto closing = qScopeGuard([fd] { ::close(fd); });
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        throw RegularFileError(RegularFileError::Kind::unreadable, path);
    // A file over the cap is refused before any read, which also bounds the reserve below by
    // maxBytes.
    if (info.st_size > maxBytes)
        throw RegularFileError(RegularFileError::Kind::tooLarge, path);
    QByteArray bytes;
    bytes.reserve(qsizetype(info.st_size));
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count == 0)
            return bytes;
        if (count < 0) {
            if (errno == EINTR)
                continue;
            throw RegularFileError(RegularFileError::Kind::unreadable, path);
        }
        // Checked before appending, so the buffer never exceeds maxBytes: with a 100-byte cap, 96
        // bytes held and an 8-byte read, this throws.
        if (bytes.size() + count > maxBytes) // grew while being read
            throw RegularFileError(RegularFileError::Kind::tooLarge, path);
        bytes.append(buffer, qsizetype(count));
    }
}

PositionalRead readAt(int descriptor, qint64 offset, char* out, qint64 length)
{
    PositionalRead read;
    while (read.bytes < length) {
        // Each call asks for what is still missing, at the offset moved on by what was already
        // read, so short reads carry on from where they stopped.
        const ssize_t count = ::pread(descriptor, out + read.bytes, size_t(length - read.bytes), off_t(offset + read.bytes));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0) {
            read.failed = true;
            break;
        }
        // End of file: the partial count is returned with failed left false.
        if (count == 0)
            break;
        read.bytes += count;
    }
    return read;
}

} // namespace Support
