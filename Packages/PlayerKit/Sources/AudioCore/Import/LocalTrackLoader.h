// The local track importer: turns what the user drops or opens (audio files, folders, M3U, M3U8
// and PLS playlists, in any mix) into tracks, and lists what it could not import with a short
// reason. Stages of load(), in order:
//   1. expandPlaylists: each playlist is replaced in place by the entries it names, within fixed
//      limits (reads, depth, entries) and with cycles cut   (LocalTrackLoaderExpansion.cpp)
//   2. flattening: each folder is replaced by its audio files, by a sorted walk
//   3. checks: existence and the audio test                 (1-3 on one worker, LocalTrackLoader.cpp)
//   4. metadata reads (loadTrack), at most four at once: four readers on a pool of their own
//      take the candidates in turn, and their outcomes fill result slots by position, so the
//      result keeps the input order                      (LocalTrackLoaderMetadata.cpp)
//
// Only regular files (after following links) are ever content-sniffed, read as playlists or
// handed to the readers, so a FIFO or a device cannot hold an import. Playlist files never count
// as audio, so they never reach the audio reader.
//
// Paths, not URLs: every path here is an absolute local path. Log category
// "co.quorbel.tavlen.LocalTrackLoader".
#pragma once

#include "AudioCore/Import/LocalImport.h"
#include "AudioCore/Import/PlaylistHint.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

namespace AudioCore {

class LocalTrackLoader {
public:
    using PlaylistHint = AudioCore::PlaylistHint;

    // One expanded item: a path with the hint of the playlist entry that named it (none for a
    // path handed in directly).
    struct ExpandedItem {
        QString path;
        std::optional<PlaylistHint> hint;
        bool operator==(const ExpandedItem&) const = default;
    };

    struct Expansion {
        QList<ExpandedItem> items;
        QList<SkippedFile> skipped;
    };

    // An open panel's file type: its name (the MIME type, or "audio/*" for audio in general)
    // and its glob patterns.
    struct ContentType {
        QString name;
        QStringList globPatterns;
        bool operator==(const ContentType&) const = default;
    };

    // Reads one file into a track; throws AudioFileError. Called on the read pool's threads.
    using TrackReader = std::function<Track(const QString& path, const std::optional<PlaylistHint>& hint)>;

    static constexpr int maxReadsPerImport = 256;
    static constexpr int maxEntriesPerImport = 100000;
    static constexpr int maxConcurrentReads = 4;
    static constexpr int maxPlaylistDepth = 8;
    static constexpr int64_t maxPlaylistBytes = 64 * 1024 * 1024;

    // The import. Never fails; does no file work on the calling thread, whose event loop it
    // resumes on. `reader` is injectable for tests.
    static QCoro::Task<LocalImport> load(QStringList paths, TrackReader reader = &loadTrack);

    // Whether the file is audio: by its content type (sniffed only for regular files, and only
    // when the name does not tell), else by its extension. Never true for playlist files or for
    // anything that is not a regular file. Blocking; thread-safe.
    static bool isAudio(const QString& path);

    // Each folder (links followed) replaced by the audio files inside it; everything else passed
    // through unchanged, without an audio test.
    static QStringList collectAudioURLs(const QStringList& paths);

    static Expansion expandPlaylists(const QStringList& paths, int maxReads, int maxEntries);

    // Reads one file: header facts from the audio file reader, tags and measured length from
    // TagLib, gaps filled from the hint. Throws AudioFileError when the reader cannot open the
    // file, and in no other case. Blocking: for worker threads.
    static Track loadTrack(const QString& path, const std::optional<PlaylistHint>& hint = std::nullopt);

    // A track with the raw texts of the file's first "TRACKNUMBER" and "DISCNUMBER" values, taken
    // from the same TagLib parse (none when the file has no such value).
    struct LoadedTrack {
        Track track;
        std::optional<QString> trackNumber;
        std::optional<QString> discNumber;
    };
    // loadTrack without a hint, handing on the two number texts as well: the folder index reads
    // each file once. Throws AudioFileError as loadTrack does. Blocking: for worker threads.
    static LoadedTrack loadTrackWithNumbers(const QString& path);

    // The open panels' types, built once: audio in general, then MP3, MPEG-4 audio, WAV, AIFF
    // and FLAC; and the playlist types of m3u, m3u8 and pls. Types the system lacks are left out.
    static const QList<ContentType>& audioTypes();
    static const QList<ContentType>& playlistTypes();

    // Pure rules of loadTrack, exposed to tests.
    struct HintedFields {
        std::optional<QString> title;
        std::optional<QString> artist;
        double duration = 0; // seconds
        bool operator==(const HintedFields&) const = default;
    };
    // The file's own title and length win; the hint fills gaps only.
    static HintedFields applyingPlaylistHint(const std::optional<PlaylistHint>& hint,
                                             const std::optional<QString>& title,
                                             const std::optional<QString>& artist, double duration);
    // Kilobits per second from the data rate (bits per second) when it is positive and finite,
    // else from the file size over the duration; none when neither works or it does not fit.
    static std::optional<int> bitrate(std::optional<double> dataRateBitsPerSecond,
                                      double durationSeconds, std::optional<int64_t> fileSizeBytes);

private:
    static LoadedTrack readTrack(const QString& path, const std::optional<PlaylistHint>& hint);
    static void walk(const QString& folder, QStringList& into);
    // A tag text trimmed of white space and line breaks; empty gives none.
    static std::optional<QString> stringValue(const QString& text);
};

} // namespace AudioCore
