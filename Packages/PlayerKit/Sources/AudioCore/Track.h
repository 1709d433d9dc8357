// The one playable local item that queues, schedulers, importers, outputs and windows pass
// around. A track is identified by `id` (one file may stand in a queue several times, each entry
// with its own id), but equality and hashing cover every field.
#pragma once

#include <QString>
#include <QUuid>
#include <optional>

namespace AudioCore {

struct AudioFileHeader;

struct Track {
    // Where a track's audio lives: an absolute local path, cleaned. Equal and hashed by the path.
    struct Source {
        QString filePath;

        static Source file(const QString& path);
        bool operator==(const Source&) const = default;
    };

    QUuid id;
    QString title;
    QString artist;
    std::optional<QString> album;
    double duration = 0; // seconds; 0 when the length is not available
    std::optional<int> bitrate; // kilobits per second
    std::optional<double> sampleRate; // hertz
    std::optional<int> channels;
    Source source;

    bool operator==(const Track&) const = default;

    // A track from the audio file's header alone: a new id, the file name without its extension
    // as title, no artist, album or bitrate. Opens the file (blocking); throws AudioFileError.
    static Track file(const QString& path);

    // The same track from header facts already read. A rate of 0 gives duration 0 and a
    // present sampleRate of 0.
    static Track fromHeader(const QString& path, const AudioFileHeader& header);
};

size_t qHash(const Track::Source& source, size_t seed = 0);
size_t qHash(const Track& track, size_t seed = 0);

} // namespace AudioCore
