/*
 * Turns artwork bytes into a file URL, keeping at most one artwork file at a time. urlFor reuses
 * the current file when the bytes match. Otherwise it clears that file, prepares the folder again
 * and writes a new one. currentFile_ and currentBytes_ record what is on disk.
 */
#include "AudioCore/NowPlaying/MprisArtworkFolder.h"

#include "AudioCore/NowPlaying/NowPlayingArtwork.h"
#include "AudioCore/NowPlaying/NowPlayingLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QUuid>

namespace AudioCore {

MprisArtworkFolder::MprisArtworkFolder(QString path) : path_(std::move(path))
{
    // The folder is emptied only after prepare has confirmed it is a real directory, not a symlink
    // or a plain file.
    if (prepare())
        empty();
}

MprisArtworkFolder::~MprisArtworkFolder()
{
    if (QFileInfo(path_).isDir())
        empty();
}

std::optional<QString> MprisArtworkFolder::urlFor(const NowPlayingArtwork& artwork)
{
    if (!currentFile_.isEmpty() && currentBytes_ == artwork.bytes())
        return QUrl::fromLocalFile(currentFile_).toString();
    clear();
    // prepare runs before every new write, so a folder removed since construction is made again,
    // and one replaced by a symlink or file is refused.
    if (!prepare())
        return std::nullopt;

    const QString extension = artwork.format().isEmpty() ? QStringLiteral("img")
                                                         : QString::fromLatin1(artwork.format());
    const QString file =
        path_ + u'/' + QUuid::createUuid().toString(QUuid::WithoutBraces) + u'.' + extension;
    QFile out(file);
    // NewOnly makes the open fail if the name already exists. A short write counts as failure too,
    // and the partial file is removed.
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                  QFile::ReadOwner | QFile::WriteOwner)
        || out.write(artwork.bytes()) != artwork.bytes().size()) {
        qCWarning(lcNowPlaying) << "could not write the artwork file:" << out.errorString();
        out.remove();
        return std::nullopt;
    }
    out.close();
    currentFile_ = file;
    currentBytes_ = artwork.bytes();
    return QUrl::fromLocalFile(file).toString();
}

void MprisArtworkFolder::clear()
{
    if (!currentFile_.isEmpty())
        QFile::remove(currentFile_);
    currentFile_.clear();
    currentBytes_.clear();
}

bool MprisArtworkFolder::prepare()
{
    const QFileInfo info(path_);
    if (info.isSymLink() || (info.exists() && !info.isDir()))
        return false;
    if (!QDir().mkpath(path_))
        return false;
    // mkpath also succeeds on an existing folder, so the owner-only mode is set again each time.
    return QFile::setPermissions(path_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void MprisArtworkFolder::empty() const
{
    const QFileInfoList entries =
        QDir(path_).entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries)
        QFile::remove(entry.filePath());
}

} // namespace AudioCore
