/*
 * Keeps the disk side of the thumbnail cache. Paths are built only from root, version and hash.
 * prepare() clears other versions and stale staged writes, readPNG() checks the declared size
 * before decoding, write() stages bytes in a uniquely named hidden file and renames it over the
 * target, and sweep() trims PNGs oldest first. Listing, staging and deletion use POSIX calls so
 * that errno is available for error messages. The folder is the only shared state; the object
 * holds just root and version.
 */
#include "SkinLibrary/Thumbnails/ThumbnailStore.h"

#include "Support/AtomicFile.h"
#include "Support/SystemMessage.h"
#include "Support/UserFacingError.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace SkinLibrary {

namespace {

// A staged write older than this was left by a process that ended mid-write.
constexpr time_t thumbnailStagedLeftoverSeconds = 3600;
// Thumbnails are 275 × 116; anything far larger under our name is not ours to decode.
constexpr int thumbnailMaxSide = 4096;

// The names directly inside a folder, hidden ones included; none when it cannot be read.
QList<QByteArray> thumbnailFolderNames(const QString& folder)
{
    QList<QByteArray> names;
    // A missing or unreadable folder gives an empty list, so prepare() and sweep() treat it as
    // empty rather than failing.
    DIR* dir = opendir(QFile::encodeName(folder).constData());
    if (dir == nullptr)
        return names;
    while (const dirent* entry = readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.append(name);
    }
    closedir(dir);
    return names;
}

bool thumbnailRemoveTree(const QByteArray& path)
{
    std::error_code error;
    // The error_code overload does not throw; a failed removal returns false, so prepare() does
    // not count it.
    std::filesystem::remove_all(std::filesystem::path(path.toStdString()), error);
    return !error;
}

// Writes all bytes to a new file at `staged`; the errno of the failure, or 0.
int thumbnailWriteStaged(const QByteArray& staged, const QByteArray& bytes)
{
    // O_EXCL makes open fail if the staged name already exists, so two writers never share one
    // staging file.
    const int fd = open(staged.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return errno;
    qsizetype written = 0;
    // write() may accept fewer bytes than asked, so the loop resumes at the offset; EINTR retries
    // without counting anything.
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, static_cast<size_t>(bytes.size() - written));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int error = errno;
            close(fd);
            unlink(staged.constData());
            return error;
        }
        written += n;
    }
    // close() can report a deferred write error; the staged file is unlinked so no partial copy is
    // left.
    if (close(fd) != 0) {
        const int error = errno;
        unlink(staged.constData());
        return error;
    }
    return 0;
}

} // namespace

ThumbnailStore::ThumbnailStore(QString root, qint64 version) : root_(std::move(root)), version_(version) {}

QString ThumbnailStore::versionFolder() const
{
    return root_ + QStringLiteral("/r") + QString::number(version_);
}

QString ThumbnailStore::fileName(const QString& hash, const char* extension) const
{
    return hash + QStringLiteral("-275x116.") + QLatin1String(extension);
}

QString ThumbnailStore::url(const QString& hash) const
{
    return versionFolder() + u'/' + fileName(hash, "png");
}

QString ThumbnailStore::markerURL(const QString& hash) const
{
    return versionFolder() + u'/' + fileName(hash, "failed");
}

qint64 ThumbnailStore::prepare() const
{
    QDir().mkpath(versionFolder());
    // For version 2 this is "r2". Every other root entry whose name starts with 'r' is removed,
    // whatever follows the 'r'.
    const QByteArray current = QStringLiteral("r%1").arg(version_).toUtf8();
    const QByteArray rootBytes = QFile::encodeName(root_) + '/';
    qint64 removed = 0;
    for (const QByteArray& name : thumbnailFolderNames(root_)) {
        if (!name.startsWith('r') || name == current)
            continue;
        if (thumbnailRemoveTree(rootBytes + name))
            ++removed;
    }

    const QByteArray folderBytes = QFile::encodeName(versionFolder()) + '/';
    const time_t now = time(nullptr);
    for (const QByteArray& name : thumbnailFolderNames(versionFolder())) {
        // Only names shaped like staged writes, ".<hash>-275x116.png.<random>.tmp", are
        // considered.
        if (!name.startsWith('.') || !name.endsWith(".tmp"))
            continue;
        struct stat status {};
        const QByteArray path = folderBytes + name;
        // lstat does not follow links, so only regular files older than 3600 seconds are unlinked;
        // younger ones may still be mid-write.
        if (lstat(path.constData(), &status) == 0 && S_ISREG(status.st_mode)
            && now - status.st_mtim.tv_sec > thumbnailStagedLeftoverSeconds)
            unlink(path.constData());
    }
    return removed;
}

QImage ThumbnailStore::readPNG(const QString& hash) const
{
    QImageReader reader(url(hash), "png");
    // The PNG decoder is used even if the bytes look like another format.
    reader.setDecideFormatFromContent(false);
    // size() reads only the header, so a declared 5000 × 100 image returns null before any pixels
    // are decoded.
    const QSize declared = reader.size();
    if (!declared.isValid() || declared.width() > thumbnailMaxSide || declared.height() > thumbnailMaxSide)
        return {};
    const QImage image = reader.read();
    if (image.isNull())
        return {};
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

void ThumbnailStore::write(const QByteArray& bytes, const QString& hash) const
{
    const QString target = url(hash);
    const QByteArray targetBytes = QFile::encodeName(target);
    // Each call picks a fresh random name and returns the errno of the failed step, or 0.
    const auto attempt = [&]() -> int {
        const QByteArray staged = QFile::encodeName(versionFolder()) + "/."
                                  + QFile::encodeName(fileName(hash, "png")) + '.'
                                  + QByteArray::number(QRandomGenerator::global()->generate64(), 16) + ".tmp";
        if (const int error = thumbnailWriteStaged(staged, bytes))
            return error;
        // rename within one folder replaces the target in one step, so readers see the old or the
        // new PNG, never a mix.
        if (rename(staged.constData(), targetBytes.constData()) != 0) {
            const int error = errno;
            unlink(staged.constData());
            return error;
        }
        return 0;
    };
    if (attempt() == 0)
        return;
    // The first error is discarded; recreating the folder covers the case where it was deleted
    // after prepare().
    if (!QDir().mkpath(versionFolder()))
        throw Support::AtomicFileError(Support::AtomicFileError::Kind::folderNotCreated, target, QString());
    if (const int error = attempt())
        throw Support::AtomicFileError(Support::AtomicFileError::Kind::writeFailed, target,
                                       Support::systemMessage(error));
}

void ThumbnailStore::writeFailedMarker(const QString& hash) const noexcept
{
    // Any exception from path encoding or mkpath is swallowed so the noexcept promise holds.
    try {
        const QByteArray path = QFile::encodeName(markerURL(hash));
        const auto attempt = [&] {
            // O_TRUNC empties an existing marker; only its existence carries meaning.
            const int fd = open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            if (fd < 0)
                return false;
            close(fd);
            return true;
        };
        if (attempt())
            return;
        QDir().mkpath(versionFolder());
        attempt();
    } catch (...) {
    }
}

void ThumbnailStore::removeAll() const
{
    const QByteArray path = QFile::encodeName(root_);
    struct stat status {};
    // A root that does not exist means there is nothing to delete, and that is not an error.
    if (lstat(path.constData(), &status) != 0)
        return;
    std::error_code error;
    std::filesystem::remove_all(std::filesystem::path(path.toStdString()), error);
    if (error)
        throw Support::PlainError(QString::fromStdString(error.message()));
}

ThumbnailStore::SweepResult ThumbnailStore::sweep(qint64 limitBytes) const
{
    struct Entry {
        QByteArray path;
        qint64 size = 0;
        std::optional<timespec> date;
    };
    const QByteArray folderBytes = QFile::encodeName(versionFolder()) + '/';
    std::vector<Entry> entries;
    qint64 total = 0;
    for (const QByteArray& name : thumbnailFolderNames(versionFolder())) {
        const qsizetype dot = name.lastIndexOf('.');
        // dot <= 0 skips names with no extension or only a leading dot; markers and .tmp files
        // fail the "png" test.
        if (dot <= 0 || name.mid(dot + 1) != "png")
            continue;
        Entry entry{folderBytes + name, 0, std::nullopt};
        struct stat status {};
        // If lstat fails, the entry keeps size 0 and no date, so it adds nothing to the total and
        // sorts first.
        if (lstat(entry.path.constData(), &status) == 0) {
            entry.size = static_cast<qint64>(status.st_size);
            entry.date = status.st_mtim;
        }
        total += entry.size;
        entries.push_back(std::move(entry));
    }
    if (limitBytes >= total)
        return {0, total};
    // Dividing first rounds down: limit 1000 and total 1200 give target 750, and limit 10 gives 6.
    const qint64 target = (limitBytes / 4) * 3;
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        // An undated entry sorts before a dated one; two undated entries compare equal, so
        // stable_sort keeps their listing order.
        if (!a.date || !b.date)
            return !a.date && b.date;
        if (a.date->tv_sec != b.date->tv_sec)
            return a.date->tv_sec < b.date->tv_sec;
        return a.date->tv_nsec < b.date->tv_nsec;
    });
    qint64 removed = 0;
    for (const Entry& entry : entries) {
        if (total <= target)
            break;
        // A file that fails to unlink stays in the total, and the loop moves on to the next
        // oldest.
        if (unlink(entry.path.constData()) == 0) {
            total -= entry.size;
            ++removed;
        }
    }
    return {removed, total};
}

} // namespace SkinLibrary
