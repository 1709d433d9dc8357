/*
 * Turns a track and the format that is playing into the values of the file-information panel, and
 * renders them as labelled text rows. fromTrack copies the tag fields and derives the format label
 * from the file extension. It takes sample rate and channels from the playing format when one is
 * given. rows() then formats each optional through durationText, rateText and channelsText, and
 * shows an em dash for anything absent.
 */
#include "AudioCore/TrackInfo.h"

#include "AudioCore/PathParts.h"
#include "AudioCore/PlaybackState.h"
#include "AudioCore/Track.h"

#include <cmath>
#include <limits>

namespace AudioCore {

namespace {

const QString dash = QStringLiteral("\u2014");

QString orDash(const std::optional<QString>& text)
{
    // A present but empty string also yields the dash, so "" and a missing value look the same in
    // the panel.
    return text && !text->isEmpty() ? *text : dash;
}

QString channelsText(int channels)
{
    if (channels == 1)
        return QStringLiteral("Mono");
    if (channels == 2)
        return QStringLiteral("Stereo");
    // Any count other than 1 or 2 is printed as a number, e.g. 6 gives "6 channels" and 0 gives "0
    // channels".
    return QString::number(channels) + QStringLiteral(" channels");
}

} // namespace

TrackInfo TrackInfo::fromTrack(const Track& track, const std::optional<PlaybackFormat>& playing)
{
    TrackInfo info;
    info.title = track.title;
    info.artist = track.artist;
    info.album = track.album;
    info.duration = track.duration;
    const QString extension = PathParts::extension(track.source.filePath);
    // Without an extension the format stays absent and its row shows the dash; "song.flac" gives
    // "FLAC".
    if (!extension.isEmpty())
        info.format = extension.toUpper();
    info.bitrateKbps = track.bitrate;
    // Rate and channels are taken from the same source, so the panel never mixes a playing rate
    // with a tagged channel count.
    info.sampleRate = playing ? std::optional(playing->sampleRate) : track.sampleRate;
    info.channels = playing ? std::optional(playing->channels) : track.channels;
    return info;
}

QList<TrackInfo::Row> TrackInfo::rows() const
{
    return {
        {QStringLiteral("Title"), orDash(title)},
        {QStringLiteral("Artist"), orDash(artist)},
        {QStringLiteral("Album"), orDash(album)},
        {QStringLiteral("Duration"), duration ? durationText(*duration) : dash},
        {QStringLiteral("Format"), orDash(format)},
        {QStringLiteral("Bitrate"),
         bitrateKbps ? QString::number(*bitrateKbps) + QStringLiteral(" kbps") : dash},
        {QStringLiteral("Sample rate"), sampleRate ? rateText(*sampleRate) : dash},
        {QStringLiteral("Channels"), channels ? channelsText(*channels) : dash},
    };
}

QString TrackInfo::durationText(double seconds)
{
    // 2^63 is the first double past the 64-bit range.
    if (!std::isfinite(seconds) || std::floor(seconds) >= 9223372036854775808.0)
        return dash;
    // Clamping to -1 before the cast keeps the conversion in range, and negatives then become 0;
    // e.g. 3725.9 floors to 3725 and gives 1 h, 2 min, 5 s, shown as "1:02:05".
    const qint64 whole = std::max<qint64>(qint64(std::floor(std::max(seconds, -1.0))), 0);
    const qint64 hours = whole / 3600;
    const qint64 minutes = whole % 3600 / 60;
    const qint64 rest = whole % 60;
    if (hours == 0)
        return QString::asprintf("%lld:%02lld", minutes, rest);
    return QString::asprintf("%lld:%02lld:%02lld", hours, minutes, rest);
}

QString TrackInfo::rateText(double hertz)
{
    if (!std::isfinite(hertz))
        return dash;
    // One decimal in kilohertz, e.g. 44100 gives "44.1" and 48000 gives "48.0", which the chop
    // below shortens to "48".
    QString text = QString::asprintf("%.1f", hertz / 1000);
    if (text.endsWith(QStringLiteral(".0")))
        text.chop(2);
    return text + QStringLiteral(" kHz");
}

} // namespace AudioCore
