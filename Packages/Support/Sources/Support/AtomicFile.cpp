#include "Support/AtomicFile.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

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
    return {};
}

void AtomicFile::write(const QString& path, const QByteArray& bytes)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        throw AtomicFileError(AtomicFileError::Kind::folderNotCreated, path, {});

    QSaveFile file(path);
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        throw AtomicFileError(AtomicFileError::Kind::notWritable, path, file.errorString());
    if (file.write(bytes) != bytes.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        throw AtomicFileError(AtomicFileError::Kind::writeFailed, path, reason);
    }
    if (!file.commit())
        throw AtomicFileError(AtomicFileError::Kind::writeFailed, path, file.errorString());
}

} // namespace Support
