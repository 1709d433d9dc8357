/*
 * Builds tracks from file paths and header facts, and hashes sources and tracks over the same
 * fields their equality compares.
 */
#include "AudioCore/Track.h"

#include "AudioCore/Import/AudioFile.h"
#include "AudioCore/PathParts.h"
#include "Support/HashCombine.h"

#include <QDir>
#include <QFileInfo>

namespace AudioCore {

Track::Source Track::Source::file(const QString& path)
{
    // Made absolute before cleaning, so a relative path and its absolute spelling give equal,
    // equally hashed sources.
    return Source{QDir::cleanPath(QFileInfo(path).absoluteFilePath())};
}

Track Track::file(const QString& path)
{
    const AudioFile file = AudioFile::open(path);
    return fromHeader(path, file.header());
}

Track Track::fromHeader(const QString& path, const AudioFileHeader& header)
{
    Track track;
    // A fresh id each call, so two tracks from one file are distinct queue entries.
    track.id = QUuid::createUuid();
    track.title = PathParts::stem(path);
    // Example: length 441,000 at 44,100 Hz gives 10 s.
    track.duration = header.sampleRate > 0 ? double(header.length) / header.sampleRate : 0.0;
    track.sampleRate = header.sampleRate;
    track.channels = header.channels;
    track.source = Source::file(path);
    return track;
}

size_t qHash(const Track::Source& source, size_t seed)
{
    return qHash(source.filePath, seed);
}

size_t qHash(const Track& track, size_t seed)
{
    return Support::hashFields(seed, track.id, track.title, track.artist, track.album,
                               track.duration, track.bitrate, track.sampleRate, track.channels,
                               track.source);
}

} // namespace AudioCore
