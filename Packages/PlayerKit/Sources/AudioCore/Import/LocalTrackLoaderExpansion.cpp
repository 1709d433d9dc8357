// Playlist expansion, the first stage of an import: every playlist among the handed paths is
// replaced, in place and depth first, by the entries it names. One call's limits are shared by
// all nesting levels: at most `maxReads` playlist files read, 8 levels deep, `maxEntries` entries
// in all; a playlist already on the current path of nesting is a cycle. Only regular files of at
// most 64 MiB are read, so a FIFO, a device or a huge file cannot hold or exhaust the import.
#include "AudioCore/Import/LocalTrackLoader.h"

#include "AudioCore/Import/LocalTrackLoaderLog.h"
#include "AudioCore/PathParts.h"
#include "AudioCore/Import/PlaylistFile.h"
#include "Support/RegularFile.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace AudioCore {

namespace {

// The whole file, when it is a regular file (links followed) of at most `maxBytes`.
std::optional<QByteArray> readPlaylistBytes(const QString& path, qint64 maxBytes)
{
    try {
        return Support::readRegularFile(path, maxBytes);
    } catch (const Support::RegularFileError&) {
        return std::nullopt;
    }
}

// Two names of one file are one playlist; a path that does not exist is its cleaned self.
QString playlistIdentity(const QString& path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

class Expander {
public:
    Expander(int maxReads, int maxEntries) : maxReads_(maxReads), maxEntries_(maxEntries) {}

    void handIn(const QString& path)
    {
        if (!PlaylistFile::isPlaylist(path) || QFileInfo(path).isDir()) {
            result_.items.append({path, std::nullopt});
        } else if (entryLimitHit_) {
            skip(path, QStringLiteral("too many playlist entries"));
        } else {
            expand(path, 1, {});
        }
    }

    LocalTrackLoader::Expansion take() { return std::move(result_); }

private:
    void expand(const QString& path, int depth, const QSet<QString>& ancestors)
    {
        if (entryLimitHit_)
            return;
        const QString identity = playlistIdentity(path);
        if (ancestors.contains(identity))
            return skip(path, QStringLiteral("playlist cycle"));
        if (depth > LocalTrackLoader::maxPlaylistDepth)
            return skip(path, QStringLiteral("playlists nested too deeply"));
        if (reads_ >= maxReads_) {
            if (!readLimitLogged_) {
                readLimitLogged_ = true;
                qCCritical(lcLocalTrackLoader, "Playlist read limit of %d reached", maxReads_);
            }
            return skip(path, QStringLiteral("too many nested playlists"));
        }
        ++reads_;
        const std::optional<QByteArray> data = readPlaylistBytes(path, LocalTrackLoader::maxPlaylistBytes);
        if (!data)
            return skip(path, QStringLiteral("could not read playlist"));

        const QString extension = PathParts::extension(path);
        const QList<PlaylistFile::Entry> entries =
            PlaylistFile::parse(*data, PlaylistFile::format(path, *data), extension);
        qCInfo(lcLocalTrackLoader, "Playlist %s: %lld entries",
               qUtf8Printable(PathParts::fileName(path)), static_cast<long long>(entries.size()));

        const QString folder = QFileInfo(path).absolutePath();
        QSet<QString> nestedAncestors = ancestors;
        nestedAncestors.insert(identity);
        for (const PlaylistFile::Entry& entry : entries) {
            if (entryLimitHit_)
                return; // a playlist nested in an earlier entry ran out of entries
            if (entries_ >= maxEntries_) {
                entryLimitHit_ = true;
                qCCritical(lcLocalTrackLoader, "Playlist entry limit of %d reached", maxEntries_);
                return skip(path, QStringLiteral("too many playlist entries"));
            }
            ++entries_;
            const PlaylistFile::Resolved resolved = PlaylistFile::resolve(entry, path);
            if (const auto* skipped = std::get_if<PlaylistFile::Resolved::Skip>(&resolved.value)) {
                skip(folder + u'/' + skipped->location, skipped->reason);
                continue;
            }
            const QString& file = std::get<PlaylistFile::Resolved::File>(resolved.value).path;
            if (PlaylistFile::isPlaylist(file) && !QFileInfo(file).isDir())
                expand(file, depth + 1, nestedAncestors);
            else
                result_.items.append({file, LocalTrackLoader::PlaylistHint{entry.title, entry.duration}});
        }
    }

    void skip(const QString& path, const QString& reason)
    {
        qCCritical(lcLocalTrackLoader, "Skipping %s: %s", qUtf8Printable(PathParts::fileName(path)),
                   qUtf8Printable(reason));
        result_.skipped.append(SkippedFile{path, reason});
    }

    const int maxReads_;
    const int maxEntries_;
    int reads_ = 0;
    int entries_ = 0;
    bool entryLimitHit_ = false;
    bool readLimitLogged_ = false;
    LocalTrackLoader::Expansion result_;
};

} // namespace

LocalTrackLoader::Expansion LocalTrackLoader::expandPlaylists(const QStringList& paths, int maxReads,
                                                              int maxEntries)
{
    Expander expander(maxReads, maxEntries);
    for (const QString& path : paths)
        expander.handIn(path);
    return expander.take();
}

} // namespace AudioCore
