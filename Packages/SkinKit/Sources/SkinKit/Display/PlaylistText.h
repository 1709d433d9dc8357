// Texts of the playlist window: a track's time, the row number, the name shown for a track and
// the running-time text of the bottom bar.
#pragma once

#include <QString>

#include <optional>

namespace SkinKit {

struct PlaylistText {
    // "m:ss" without an hour field (3600 s is "60:00"); empty for an absent, non-finite or
    // negative time.
    static QString time(std::optional<double> seconds);
    // The 1-based number padded on the left with no-break spaces to the width of the row count,
    // then ". ".
    static QString rowNumber(qint64 index, qint64 count);
    // "artist - title" when both are given, else the title, else the file name.
    static QString displayName(const QString& artist, const QString& title, const QString& fileName);
    // "selected/total", padded on the right with spaces to 18 characters (never cut).
    static QString runningTime(double selectedSeconds, double totalSeconds);
};

} // namespace SkinKit
