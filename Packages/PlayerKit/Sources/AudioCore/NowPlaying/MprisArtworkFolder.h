// MPRIS names cover art by a URL, so the artwork bytes must become a file. They go into a
// private folder of the cache (mode 0700) rather than a predictable /tmp path, which another
// user could plant or read. Each artwork gets a new, uniquely named file created exclusively
// (mode 0600); the file it replaces is removed, and the folder is emptied when this object is
// made and when it goes. Main thread.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace AudioCore {

class NowPlayingArtwork;

class MprisArtworkFolder {
public:
    // `path`: the folder, created when missing.
    explicit MprisArtworkFolder(QString path);
    ~MprisArtworkFolder();
    MprisArtworkFolder(const MprisArtworkFolder&) = delete;
    MprisArtworkFolder& operator=(const MprisArtworkFolder&) = delete;

    const QString& path() const { return path_; }

    // The file URL ("file:///…") holding `artwork`: the current file when the bytes are the
    // same, else a new file, the previous one removed. Nothing when the file cannot be written.
    std::optional<QString> urlFor(const NowPlayingArtwork& artwork);

    // Removes the current file.
    void clear();

private:
    bool prepare();
    void empty() const;

    QString path_;
    QString currentFile_;
    QByteArray currentBytes_;
};

} // namespace AudioCore
