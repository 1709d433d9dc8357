#include "AudioCore/Track.h"

#include "AudioCore/AudioFile.h"
#include "AudioCore/PathParts.h"

#include <QDir>
#include <QFileInfo>
#include <QHashFunctions>

namespace AudioCore {

Track::Source Track::Source::file(const QString& path)
{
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
    track.id = QUuid::createUuid();
    track.title = PathParts::stem(path);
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

namespace {

template <typename T>
size_t combine(size_t seed, const T& value)
{
    using ::qHash;
    return seed ^ (qHash(value) + 0x9e3779b9 + (seed << 6) + (seed >> 2));
}

template <typename T>
size_t combine(size_t seed, const std::optional<T>& value)
{
    return value ? combine(combine(seed, true), *value) : combine(seed, false);
}

} // namespace

size_t qHash(const Track& track, size_t seed)
{
    seed = combine(seed, track.id);
    seed = combine(seed, track.title);
    seed = combine(seed, track.artist);
    seed = combine(seed, track.album);
    seed = combine(seed, track.duration);
    seed = combine(seed, track.bitrate);
    seed = combine(seed, track.sampleRate);
    seed = combine(seed, track.channels);
    return combine(seed, track.source);
}

} // namespace AudioCore
