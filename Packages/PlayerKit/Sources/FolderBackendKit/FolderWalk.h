// The folder walk: reads the music folder's tree into the raw material of an index (artists,
// albums, one read job per audio file, and the files not taken). It lists folders and reads
// attributes only; it never opens a file. The conventions:
//   - the top level holds one folder per artist; audio files lying there belong to "Unknown
//     Artist" (id ".") and its album "Unknown Album" (id ".");
//   - an artist folder holds one folder per album, named "Title", "1969 - Title" or
//     "Title (1969)"; audio files lying in it form the artist's "Singles";
//   - everything below an album folder belongs to that album; a folder named like "Disc 2",
//     "disk02" or "CD 3" gives the disc number of the files beneath it;
//   - sidecar files (images, texts, cue sheets, playlists, ...) pass silently; any other file
//     that is not audio is skipped with "not an audio file".
// Walk order: each folder's files before its folders, each group in the file browser's order,
// depth first. Identifiers are NFC; paths and names stay as listed.
//
// Symbolic links are never followed into folders, and a link whose target is gone (or loops)
// is passed over, whatever its name says. A folder met a second time (a bind mount can
// put a folder inside itself) is not walked again, and a name that is not valid UTF-8 is never
// opened: such a file is skipped with "file name is not valid UTF-8", such a folder not entered.
#pragma once

#include "FolderBackendKit/FolderDate.h"
#include "FolderBackendKit/FolderFileSystem.h"
#include "FolderBackendKit/FolderSkippedFile.h"
#include "MusicBackendKit/MediaID.h"
#include "Support/CancellationToken.h"
#include "Support/NameOrder.h"

#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

namespace FolderBackendKit {

class FolderWalk {
public:
    struct Artist {
        MusicBackendKit::MediaID id; // NFC of the folder name; "." for Unknown Artist
        QString name; // as listed
        QString sortName; // without a leading "the "
        bool operator==(const Artist&) const = default;
    };

    struct Album {
        MusicBackendKit::MediaID id; // NFC of "Artist/Album"; NFC of "Artist" for Singles; "."
        QString title;
        std::optional<qint64> year;
        qsizetype artistKey = 0; // index into artists
        bool synthetic = false; // Singles and Unknown Album
        std::optional<QString> folderPath; // "Artist/Album" as listed; none when synthetic
        QStringList images; // cover-named files directly in the album folder, listing order
        std::optional<QString> nestedImage; // the first cover-named file below it, relative path
        bool operator==(const Album&) const = default;
    };

    struct Job {
        QString relativePath; // listed names joined with "/"
        qsizetype albumKey = 0;
        MusicBackendKit::MediaID artistID;
        QString artistName;
        MusicBackendKit::MediaID albumID;
        QString albumTitle;
        std::optional<qint64> disc; // from the nearest disc folder
        qint64 fileSize = 0; // bytes; 0 when unknown
        FolderDate modified = FolderDates::distantPast;
        bool operator==(const Job&) const = default;
    };

    QList<Artist> artists;
    QList<Album> albums;
    QList<Job> jobs;
    QList<FolderSkippedFile> skipped;
    std::optional<qsizetype> unknownArtistKey;
    std::optional<qsizetype> unknownAlbumKey;

    // Whether a plain file, by its path below the music folder and its listed size and date,
    // is one an earlier pass found to be audio and that has not changed since: such a file
    // is taken as audio without the audio test (which, asked of every file of a large folder,
    // costs most of a pass that changes nothing). Called on the walk's thread.
    using KnownAudio = std::function<bool(const QString& relativePath, qint64 size, FolderDate modified)>;

    // Walks the folder at `root` (an absolute, resolved path). Throws MusicBackendError
    // unreachable when the folder cannot be read, the listing error when it cannot be listed,
    // and CancelledError at each artist and album folder once `token` is cancelled. Blocking.
    void run(const QString& root, const Support::CancellationToken& token = {},
             const FolderFileSystem& fileSystem = defaultFileSystem(), KnownAudio knownAudio = {});

    // Title and year from an album folder's name ("1969 - Title", "Title (1969)"); a year only
    // within 1900...2100.
    static std::pair<QString, std::optional<qint64>> parseAlbumFolder(const QString& name);
    // The disc number of a folder named like "Disc 2", "disk02", "CD 3"; none otherwise.
    static std::optional<qint64> discNumber(const QString& name);
    // The 21 extensions of files passed over silently.
    static const QSet<QString>& sidecarExtensions();
    // The name without a leading "the " (any case) when it has at least 5 characters.
    static QString sortName(const QString& name);

    static const FolderFileSystem& defaultFileSystem();

private:
    struct Entry {
        QString folder; // the listed folder's path
        // The item's path, a link unresolved; made when asked, as most files never need it.
        QString url() const { return folder + u'/' + name; }
        QString name;
        bool isDirectory = false;
        bool isSymlink = false;
        bool isDanglingLink = false;
        bool isRegularFile = false;
        qint64 size = 0;
        FolderDate modified = FolderDates::distantPast;
        bool nameIsValid = true;
        std::optional<FolderFileSystem::Identity> identity;
    };

    // What one run carries through its steps.
    struct Pass {
        const FolderFileSystem& fileSystem;
        Support::CancellationToken token;
        KnownAudio knownAudio;
        QSet<std::pair<quint64, quint64>> walkedFolders;
        Support::NameOrder nameOrder; // one collator for every listing
    };

    void walkArtist(Pass& pass, const Entry& entry);
    void walkAlbum(Pass& pass, const Entry& entry, const QString& rel, std::optional<qint64> disc,
                   qsizetype albumKey, bool top);
    void noteOther(const Entry& entry, const QString& relativePath);
    // What a file (not a folder) of a listing is to the walk: audio to read, another file to
    // note, or a link to something other than audio, passed over.
    enum class FileKind { audio, other, passedOver };
    static FileKind fileKind(const Pass& pass, const Entry& entry, const QString& relativePath);
    static QList<Entry> list(Pass& pass, const QString& path, bool strict);

    // False (and a log line) for a folder this pass has walked already; else notes it.
    static bool firstVisit(Pass& pass, const Entry& folder);
    // True (with a skip record or a log line) for an item whose name is not valid UTF-8.
    bool refusedName(const Entry& entry, const QString& relativePath);
    void appendJob(const Entry& entry, const QString& relativePath, qsizetype albumKey,
                   std::optional<qint64> disc);
};

} // namespace FolderBackendKit

// Implicitly shared Qt values and plain numbers, which move by copying their bytes: a walk's
// list of jobs, 100,000 long for a large folder, grows by reallocation instead of moving each job.
Q_DECLARE_TYPEINFO(FolderBackendKit::FolderWalk::Job, Q_RELOCATABLE_TYPE);
