/*
 * Maps a music folder to its cache file, and reads, writes and deletes that file. Each root passes
 * through resolvedRootPath before it is hashed, so different spellings of one folder share one
 * file. The bytes go through FolderIndexCoding in both directions.
 */
#include "FolderBackendKit/FolderIndexCache.h"

#include "FolderBackendKit/FolderIndexCoding.h"
#include "Support/AppPaths.h"
#include "Support/AtomicFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <sys/stat.h>

#include <climits>
#include <cstdlib>

namespace FolderBackendKit {

QString FolderIndexCache::EncodingError::description() const
{
    return QStringLiteral("The folder index holds a duration or sample rate that is not a number.");
}

QString FolderIndexCache::defaultDirectory(const std::optional<QString>& bundleIdentifier)
{
    // The base is the parent of the app's cache folder. When no generic cache location exists and
    // that parent is "/", the temp folder is used instead.
    QString base = QFileInfo(Support::AppPaths::cacheFolder()).path();
    if (QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation).isEmpty()
        && base == QStringLiteral("/"))
        base = QDir::tempPath();
    const QString identifier = bundleIdentifier.value_or(Support::AppPaths::identifier());
    return base + u'/' + identifier + QStringLiteral("/FolderIndex");
}

QString FolderIndexCache::resolvedRootPath(const QString& root)
{
    // A relative root is taken against the current directory; for example "music/../songs" from
    // "/a" cleans to "/a/songs" before links are resolved.
    const QString cleaned = QDir::cleanPath(QDir::isAbsolutePath(root) ? root : QDir::current().absoluteFilePath(root));
    char resolved[PATH_MAX];
    // realpath fails, for example, when the path does not exist, so a missing folder still gets
    // its cleaned name.
    if (::realpath(QFile::encodeName(cleaned).constData(), resolved) == nullptr)
        return cleaned;
    return QDir::cleanPath(QFile::decodeName(resolved));
}

QString FolderIndexCache::fileURL(const QString& root, const QString& directory)
{
    const QByteArray digest =
        QCryptographicHash::hash(resolvedRootPath(root).toUtf8(), QCryptographicHash::Sha256);
    return directory + QStringLiteral("/index-") + QString::fromLatin1(digest.left(8).toHex())
        + QStringLiteral(".json");
}

bool FolderIndexCache::exists(const QString& root, const QString& directory)
{
    struct stat status {};
    // lstat does not follow a link, so a symbolic link at the cache path counts as present even
    // when its target is gone.
    return ::lstat(QFile::encodeName(fileURL(root, directory)).constData(), &status) == 0;
}

std::optional<FolderIndex> FolderIndexCache::load(const QString& root, const QString& directory)
{
    const QString path = fileURL(root, directory);
    QFile file(path);
    // A directory at the path, or a file that cannot be opened or read, gives none and is left in
    // place.
    if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    file.close();

    std::optional<FolderIndex> index = FolderIndexCoding::decode(bytes);
    // Both roots are compared in NFC, so a folder name stored in composed or decomposed Unicode
    // still matches.
    if (!index || index->version != FolderIndex::formatVersion
        || index->root.normalized(QString::NormalizationForm_C)
            != resolvedRootPath(root).normalized(QString::NormalizationForm_C)) {
        QFile::remove(path);
        return std::nullopt;
    }
    return index;
}

void FolderIndexCache::save(const FolderIndex& index, const QString& directory)
{
    const QByteArray bytes = FolderIndexCoding::encode(index); // throws before anything is written
    // The file is named from index.root, so an index is written under the folder it records.
    Support::AtomicFile::write(fileURL(index.root, directory), bytes);
}

void FolderIndexCache::remove(const QString& root, const QString& directory)
{
    QFile::remove(fileURL(root, directory));
}

} // namespace FolderBackendKit
