// The short texts the library window shows for library data, so every view formats the same
// way: durations, track numbers, counts with singular and plural words, the summary line of a
// track list and the count line under a paged list. Pure functions; any thread except
// countLabel(list), which reads a list on the main thread.
#pragma once

#include "LibraryBrowser/PagedListBase.h"
#include "MusicBackendKit/LibraryTrack.h"

#include <QString>

#include <optional>

namespace LibraryBrowser::LibraryFormat {

// "m:ss" below an hour, "h:mm:ss" from an hour on (hours unpadded, as many digits as they take);
// "–:––" (EN DASHes) for an absent or non-finite value. Negative values count as 0, fractions
// are cut off; a huge value is clamped and still gives a text.
QString duration(std::optional<double> seconds);

// The track number, preceded by the disc number and "-" from disc 2 on; empty without a track
// number.
QString trackNumber(const MusicBackendKit::LibraryTrack& track);

// "1 album", "3 albums", "2 children" with a plural given.
QString count(qint64 n, const QString& singular, const std::optional<QString>& plural = std::nullopt);

// "12 tracks, 45:10".
QString trackSummary(qint64 count, double seconds);

// "200 of 1234"; nothing without a total.
std::optional<QString> countLabel(qint64 loaded, std::optional<qint64> total);
// The same for a list's record count and total.
std::optional<QString> countLabel(const PagedListBase& list);

} // namespace LibraryBrowser::LibraryFormat
