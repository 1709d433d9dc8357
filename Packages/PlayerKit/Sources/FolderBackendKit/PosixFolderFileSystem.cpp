/*
 * Lists a folder for the folder walk through POSIX calls. opendir opens it, and a failure becomes
 * a notListable FolderListingError carrying the system's message. fstat of the open folder gives
 * its device and inode identity. Each entry whose name does not start with '.' becomes an Item
 * with its strictly decoded name and the attributes read by fstatat.
 */
#include "FolderBackendKit/PosixFolderFileSystem.h"

#include <QFile>
#include <QStringDecoder>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace FolderBackendKit {

namespace {

FolderDate modifiedOf(const struct stat& status)
{
    // Passes both the seconds and the nanoseconds of st_mtim, not the seconds alone.
    return FolderDates::fromUnix(qint64(status.st_mtim.tv_sec), qint64(status.st_mtim.tv_nsec));
}

// The name as text, and whether its bytes were valid UTF-8.
std::pair<QString, bool> decodedName(const char* raw)
{
    // Stateless, so nothing carries over between names; hasError() then reflects only this name's
    // bytes, and the decoded text is returned either way.
    QStringDecoder strict(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString name = strict.decode(QByteArrayView(raw, qsizetype(std::strlen(raw))));
    return {name, !strict.hasError()};
}

// Closes the directory on every return from list().
struct DirectoryCloser {
    DIR* directory;
    ~DirectoryCloser() { ::closedir(directory); }
};

} // namespace

const PosixFolderFileSystem& PosixFolderFileSystem::shared()
{
    static const PosixFolderFileSystem instance;
    return instance;
}

bool PosixFolderFileSystem::isReadable(const QString& path) const
{
    return ::access(QFile::encodeName(path).constData(), R_OK) == 0;
}

FolderFileSystem::Listing PosixFolderFileSystem::list(const QString& path) const
{
    DIR* directory = ::opendir(QFile::encodeName(path).constData());
    if (!directory) {
        const int error = errno;
        throw FolderListingError(FolderListingError::Kind::notListable, path,
                                 QString::fromLocal8Bit(std::strerror(error)));
    }
    const DirectoryCloser closer{directory};
    const int folder = ::dirfd(directory);

    Listing listing;
    struct stat own {};
    // When fstat fails the listing simply has no identity; the listing itself still goes on.
    if (::fstat(folder, &own) == 0)
        listing.identity = Identity{quint64(own.st_dev), quint64(own.st_ino)};

    errno = 0;
    while (const dirent* entry = ::readdir(directory)) {
        if (entry->d_name[0] == '.') // hidden, and "." and ".."
            continue;
        Item item;
        std::tie(item.name, item.nameIsValid) = decodedName(entry->d_name);
        struct stat status {};
        // AT_SYMLINK_NOFOLLOW describes the link itself, so a link to a folder is not isDirectory;
        // when the call fails the item keeps attributesRead false and default attributes.
        if (::fstatat(folder, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0) {
            item.attributesRead = true;
            item.isSymlink = S_ISLNK(status.st_mode);
            item.isDirectory = S_ISDIR(status.st_mode);
            item.isRegularFile = S_ISREG(status.st_mode);
            item.size = qint64(status.st_size);
            item.modified = modifiedOf(status);
            // Only real folders get an identity.
            if (item.isDirectory)
                item.identity = Identity{quint64(status.st_dev), quint64(status.st_ino)};
            struct stat target {};
            if (item.isSymlink) {
                // Following the link replaces size and date with the target's; a target that
                // cannot be read marks the link dangling and keeps the link's own values.
                if (::fstatat(folder, entry->d_name, &target, 0) == 0) {
                    item.size = qint64(target.st_size);
                    item.modified = modifiedOf(target);
                } else {
                    item.isDanglingLink = true;
                }
            }
        }
        listing.items.append(std::move(item));
    }
    return listing;
}

} // namespace FolderBackendKit
