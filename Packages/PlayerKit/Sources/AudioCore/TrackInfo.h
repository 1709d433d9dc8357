// What the file-information panel shows about one track: eight labelled rows, from title to
// channel layout. Built from a Track and the format that is playing, or field by field for what a
// remote output reports. Pure values; usable on any thread.
#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace AudioCore {

struct PlaybackFormat;
struct Track;

struct TrackInfo {
    struct Row {
        QString label;
        QString value;
        bool operator==(const Row&) const = default;
    };

    QString title;
    QString artist;
    std::optional<QString> album;
    std::optional<double> duration; // seconds
    std::optional<QString> format; // container or codec label; for files the upper-cased extension
    std::optional<int> bitrateKbps;
    std::optional<double> sampleRate; // hertz
    std::optional<int> channels;

    bool operator==(const TrackInfo&) const = default;

    // Rate and channels come from the playing format when there is one, else from the track.
    static TrackInfo fromTrack(const Track& track, const std::optional<PlaybackFormat>& playing);

    // Title, Artist, Album, Duration, Format, Bitrate, Sample rate, Channels; "—" for what is
    // absent or empty.
    QList<Row> rows() const;

    // "m:ss" below an hour, "h:mm:ss" from one on; "—" for a value that is not finite or does not
    // fit a 64-bit count of seconds.
    static QString durationText(double seconds);
    // "44.1 kHz", "48 kHz"; "—" for a rate that is not finite.
    static QString rateText(double hertz);
};

} // namespace AudioCore
