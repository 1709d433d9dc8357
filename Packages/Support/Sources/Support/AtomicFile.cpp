/*
 * Writes a whole file through QSaveFile: it creates the folder, opens the temporary file, sets the
 * requested permissions, fills the file with raw write calls on its descriptor, and commits by
 * rename. Each failing step cancels the temporary file and throws AtomicFileError with a kind and
 * the most specific reason text at hand.
 */
#include "Support/AtomicFile.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <optional>

#include <unistd.h>

namespace Support {

AtomicFileError::AtomicFileError(Kind kind, QString path, QString reason)
    : kind(kind), path(std::move(path)), reason(std::move(reason))
{
}

QString AtomicFileError::description() const
{
    switch (kind) {
    case Kind::folderNotCreated:
        return QStringLiteral("The folder for “%1” could not be created.").arg(path);
    case Kind::notWritable:
        return QStringLiteral("“%1” could not be opened for writing (%2).").arg(path, reason);
    case Kind::writeFailed:
        return QStringLiteral("“%1” could not be written (%2).").arg(path, reason);
    }
    // Reached only for a kind outside the enumeration; the description is then empty.
    return {};
}

namespace {

// Writes every byte to `fd`, retrying interrupted and partial writes. The system's reason on
// failure: Qt reports a write that stops partway (a full disk) as "Unknown error".
std::optional<QString> writeAll(int fd, const QByteArray& bytes)
{
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    // A short write moves on by what was written: of 10 bytes with 6 written, the next call sends
    // the last 4 from offset 6. An EINTR failure retries the same bytes.
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return qt_error_string(errno);
        }
        data += written;
        left -= written;
    }
    return std::nullopt;
}

} // namespace

void AtomicFile::write(const QString& path, const QByteArray& bytes,
                       std::optional<QFileDevice::Permissions> permissions)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        throw AtomicFileError(AtomicFileError::Kind::folderNotCreated, path, {});

    QSaveFile file(path);
    // Without this, QSaveFile may write straight into the target when it cannot make a temporary
    // file, and a failure partway would leave the target partial.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        throw AtomicFileError(AtomicFileError::Kind::notWritable, path, file.errorString());
    // Permissions are set before any byte is written, so the contents never sit in the file under
    // looser ones.
    if (permissions && !file.setPermissions(*permissions)) {
        const QString reason = file.errorString();
        // Cancelling keeps the target untouched, since the rename never happens; the reason is
        // read before the cancel.
        file.cancelWriting();
        throw AtomicFileError(AtomicFileError::Kind::notWritable, path, reason);
    }
    // Writing to the handle directly keeps errno for the reason text.
    if (const std::optional<QString> reason = writeAll(file.handle(), bytes)) {
        file.cancelWriting();
        throw AtomicFileError(AtomicFileError::Kind::writeFailed, path, *reason);
    }
    // Cleared so that a code left over from earlier calls is not blamed on commit.
    errno = 0;
    if (!file.commit()) {
        const int code = errno;
        QString reason = file.errorString();
        // The system's text for errno replaces Qt's only when Qt gave none or the generic "Unknown
        // error".
        if (code != 0 && (reason.isEmpty() || reason == u"Unknown error"))
            reason = qt_error_string(code);
        throw AtomicFileError(AtomicFileError::Kind::writeFailed, path, reason);
    }
}

} // namespace Support
