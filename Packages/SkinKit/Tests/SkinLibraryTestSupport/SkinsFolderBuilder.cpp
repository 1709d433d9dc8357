/*
 * Builds real folder trees under one root for scanner tests. Qt file calls cover ordinary files
 * and folders, and POSIX calls cover what Qt cannot express: symbolic links, FIFOs, names made of
 * raw bytes, and nanosecond file times. Each method returns the builder so calls chain. Every
 * failure goes through skinsFolderCheck and throws std::runtime_error prefixed
 * "SkinsFolderBuilder: ".
 */
#include "SkinLibraryTestSupport/SkinsFolderBuilder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace SkinLibraryTestSupport {

namespace {

void skinsFolderCheck(bool ok, const QString& what)
{
    if (!ok)
        throw std::runtime_error(("SkinsFolderBuilder: " + what).toStdString());
}

} // namespace

// mkpath's result is not checked here; a root that could not be made shows up at the first write.
SkinsFolderBuilder::SkinsFolderBuilder(QString root) : root_(std::move(root))
{
    QDir().mkpath(root_);
}

SkinsFolderBuilder& SkinsFolderBuilder::file(const QString& relative, std::optional<QByteArray> bytes)
{
    const QString full = path(relative);
    // The parent folder is made first, and its result is ignored; if it is missing, the open below
    // fails and reports the path.
    QDir().mkpath(QFileInfo(full).absolutePath());
    QFile file(full);
    skinsFolderCheck(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "cannot write " + relative);
    // The default text names the path, so "a.wsz" holds "content of a.wsz" and files at different
    // paths never share bytes.
    file.write(bytes.value_or(("content of " + relative).toUtf8()));
    return *this;
}

SkinsFolderBuilder& SkinsFolderBuilder::folder(const QString& relative)
{
    skinsFolderCheck(QDir().mkpath(path(relative)), "cannot make " + relative);
    return *this;
}

SkinsFolderBuilder& SkinsFolderBuilder::link(const QString& relative, const QString& target)
{
    const QString full = path(relative);
    QDir().mkpath(QFileInfo(full).absolutePath());
    // The target is stored exactly as given, so by POSIX rules a relative target resolves from the
    // link's own folder: "linked-file.wsz" → "a.wsz" points at its sibling.
    skinsFolderCheck(symlink(QFile::encodeName(target).constData(), QFile::encodeName(full).constData()) == 0,
                     "cannot link " + relative);
    return *this;
}

SkinsFolderBuilder& SkinsFolderBuilder::fifo(const QString& relative)
{
    const QString full = path(relative);
    QDir().mkpath(QFileInfo(full).absolutePath());
    // Created with mode 0644, which the process umask may narrow further.
    skinsFolderCheck(mkfifo(QFile::encodeName(full).constData(), 0644) == 0, "cannot make FIFO " + relative);
    return *this;
}

SkinsFolderBuilder& SkinsFolderBuilder::rawNamedFile(const QByteArray& name, const QByteArray& bytes)
{
    // The name is appended as bytes, skipping encodeName, so bytes that are invalid in the
    // file-name encoding reach the file system unchanged.
    const QByteArray full = QFile::encodeName(root_) + '/' + name;
    const int fd = open(full.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    skinsFolderCheck(fd >= 0, "cannot write a raw name");
    // Any short write counts as failure. The descriptor is closed before the check so a failed
    // write does not leave it open.
    const bool written = ::write(fd, bytes.constData(), static_cast<size_t>(bytes.size())) == bytes.size();
    close(fd);
    skinsFolderCheck(written, "cannot write a raw name");
    return *this;
}

SkinsFolderBuilder& SkinsFolderBuilder::removeRawNamedFile(const QByteArray& name)
{
    // The unlink result is ignored, so removing a name that is already gone is not an error.
    unlink((QFile::encodeName(root_) + '/' + name).constData());
    return *this;
}

SkinsFolderBuilder& SkinsFolderBuilder::setTime(const QString& relative, qint64 seconds, long nanoseconds)
{
    // Access and modification times get the same value. AT_SYMLINK_NOFOLLOW makes a link receive
    // the times itself rather than its target.
    const timespec times[2] = {{static_cast<time_t>(seconds), nanoseconds}, {static_cast<time_t>(seconds), nanoseconds}};
    skinsFolderCheck(utimensat(AT_FDCWD, QFile::encodeName(path(relative)).constData(), times, AT_SYMLINK_NOFOLLOW) == 0,
                     "cannot set the time of " + relative);
    return *this;
}

SkinsFolderBuilder& SkinsFolderBuilder::remove(const QString& relative)
{
    const QString full = path(relative);
    // isDir() follows links, so the isSymLink() test makes a link to a folder be removed as a
    // link, without descending into the folder it points at.
    if (QFileInfo(full).isDir() && !QFileInfo(full).isSymLink())
        QDir(full).removeRecursively();
    else
        QFile::remove(full);
    return *this;
}

SkinsFolderBuilder& SkinsFolderBuilder::scannerLayout()
{
    // The case variants (B.wsz, a.wsz, X.WSZ) and x.wsz.txt test extension matching and sort
    // order. The dotted entries test hidden files and folders at three depths.
    file("B.wsz").file("a.wsz").file("Classic/x.wsz").file("Classic/Deep/y.wsz").file("X.WSZ").file("x.wsz.txt");
    file(".hidden.wsz").file(".git/a.wsz").file("Museum/.partial/a.wsz");
    link("linked-file.wsz", "a.wsz").link("LinkedFolder", "Classic");
    fifo("pipe.wsz");
    rawNamedFile("bad\xff.wsz");
    return *this;
}

} // namespace SkinLibraryTestSupport
