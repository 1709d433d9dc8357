// Reading one file into a track. The audio file reader (FFmpeg, header only) gives the rate,
// channels and frame count, and its failure is the only failure; one TagLib parse gives the
// tags, the measured length and the data rate. What TagLib cannot give falls back to the file
// itself, and the playlist hint fills the gaps that are left.
#include "AudioCore/Import/LocalTrackLoader.h"

#include "AudioCore/Import/AudioFile.h"
#include "AudioCore/Import/LocalTrackLoaderLog.h"
#include "AudioCore/PathParts.h"
#include "AudioCore/Import/TrackTagReader.h"
#include "AudioCore/WhiteSpace.h"

#include <QFileInfo>
#include <QUuid>

#include <climits>
#include <cmath>

namespace AudioCore {

namespace {

// NaN fails the comparison, and the finiteness check removes positive infinity.
bool isPositiveFinite(double value)
{
    return value > 0 && std::isfinite(value);
}

// Kilobits per second, halves away from zero; none unless finite and within int.
std::optional<int> kilobits(double bitsPerSecond)
{
    // Example: 128,500 bits per second gives 128.5, which rounds to 129. A negative rate, NaN or a
    // value beyond INT_MAX gives nothing.
    const double rounded = std::round(bitsPerSecond / 1000);
    if (!std::isfinite(rounded) || rounded < 0 || rounded > double(INT_MAX))
        return std::nullopt;
    return int(rounded);
}

} // namespace

Track LocalTrackLoader::loadTrack(const QString& path, const std::optional<PlaylistHint>& hint)
{
    return readTrack(path, hint).track;
}

LocalTrackLoader::LoadedTrack LocalTrackLoader::loadTrackWithNumbers(const QString& path)
{
    return readTrack(path, std::nullopt);
}

LocalTrackLoader::LoadedTrack LocalTrackLoader::readTrack(const QString& path,
                                                          const std::optional<PlaylistHint>& hint)
{
    AudioFileHeader header;
    {
        // The AudioFile lives only inside this block, and only its header is kept after it.
        const AudioFile file = AudioFile::open(path); // throws AudioFileError
        header = file.header();
    }
    // Frame count divided by rate: 441,000 frames at 44,100 Hz give 10 seconds. A rate of zero
    // gives 0, and a non-finite quotient is also reset to 0.
    double fileDuration = header.sampleRate > 0 ? double(header.length) / header.sampleRate : 0.0;
    if (!std::isfinite(fileDuration))
        fileDuration = 0;

    const TrackTags tags = TrackTagReader::read(path);
    const QString name = PathParts::fileName(path);
    std::optional<QString> title;
    std::optional<QString> artist;
    std::optional<QString> album;
    std::optional<double> dataRate;
    // The header duration stands unless TagLib measured a positive length; for example, 215,500 ms
    // replaces it with 215.5 s.
    double measured = fileDuration;
    if (!tags.opened) {
        qCDebug(lcLocalTrackLoader, "Metadata unavailable for %s: tags could not be read",
                qUtf8Printable(name));
    } else {
        if (tags.lengthMilliseconds > 0)
            measured = tags.lengthMilliseconds / 1000.0;
        // A tag that is blank or only white space becomes none, so the hint or the file name can
        // fill it.
        title = stringValue(tags.title);
        artist = stringValue(tags.artist);
        album = stringValue(tags.album);
        if (!tags.hasAudioProperties)
            qCDebug(lcLocalTrackLoader, "Metadata unavailable for %s: audio properties could not be read",
                    qUtf8Printable(name));
        else if (tags.bitrateKbps > 0)
            dataRate = tags.bitrateKbps * 1000.0;
    }

    // From the hint, only a missing title and artist and a duration that is not positive are
    // taken.
    const HintedFields fields = applyingPlaylistHint(hint, title, artist, measured);
    // The size is needed only when TagLib gave no data rate: stat the file only then.
    std::optional<int64_t> size;
    if (!dataRate) {
        const QFileInfo info(path);
        // If the file has vanished, the size stays unset and bitrate() returns none.
        if (info.exists())
            size = info.size();
    }

    Track track;
    // Each read gets a fresh random id, so loading one path twice gives two distinct tracks.
    track.id = QUuid::createUuid();
    // With no title from the tags or the hint, the title is the file name's stem.
    track.title = fields.title.value_or(PathParts::stem(path));
    track.artist = fields.artist.value_or(QString());
    track.album = album;
    track.duration = fields.duration;
    track.bitrate = bitrate(dataRate, fields.duration, size);
    track.sampleRate = header.sampleRate;
    track.channels = header.channels;
    track.source = Track::Source::file(path);
    // Track and disc numbers come only from the tags; the hint never touches them.
    return LoadedTrack{std::move(track), tags.trackNumber, tags.discNumber};
}

std::optional<QString> LocalTrackLoader::stringValue(const QString& text)
{
    QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

LocalTrackLoader::HintedFields LocalTrackLoader::applyingPlaylistHint(
    const std::optional<PlaylistHint>& hint, const std::optional<QString>& title,
    const std::optional<QString>& artist, double duration)
{
    HintedFields fields{title, artist, duration};
    // A hint title is split at the first " - " when both sides are non-blank. "Band - Song" gives
    // the title "Song" and, if the tags gave no artist, the artist "Band". Text with no such
    // separator is used whole as the title.
    if (!title && hint && hint->title) {
        const QString text = WhiteSpace::trimmed(*hint->title).toString();
        if (!text.isEmpty()) {
            fields.title = text;
            const qsizetype separator = text.indexOf(QStringLiteral(" - "));
            if (separator >= 0) {
                const QStringView before = WhiteSpace::trimmed(QStringView(text).first(separator));
                const QStringView after = WhiteSpace::trimmed(QStringView(text).sliced(separator + 3));
                if (!before.isEmpty() && !after.isEmpty()) {
                    fields.title = after.toString();
                    // An artist from the tags wins over the one taken from the hint, but the title
                    // is still split.
                    fields.artist = artist ? artist : std::optional(before.toString());
                }
            }
        }
    }
    // The hint's whole seconds replace only a duration that is zero, negative or not finite.
    if (hint && hint->duration && *hint->duration > 0 && !isPositiveFinite(duration))
        fields.duration = double(*hint->duration);
    return fields;
}

std::optional<int> LocalTrackLoader::bitrate(std::optional<double> dataRateBitsPerSecond,
                                             double durationSeconds, std::optional<int64_t> fileSizeBytes)
{
    // A data rate from the tags wins. Otherwise the rate is size times 8 over seconds: 4,000,000
    // bytes over 200 s give 160,000 bit/s, which is 160 kbit/s.
    if (dataRateBitsPerSecond && isPositiveFinite(*dataRateBitsPerSecond))
        return kilobits(*dataRateBitsPerSecond);
    if (durationSeconds > 0 && fileSizeBytes)
        return kilobits(double(*fileSizeBytes) * 8 / durationSeconds);
    return std::nullopt;
}

} // namespace AudioCore
