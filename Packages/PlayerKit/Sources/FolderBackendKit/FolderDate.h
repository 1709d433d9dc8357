// Dates of the folder index: seconds since 2001-01-01T00:00:00Z as a double, the form the cache
// file stores, so that a date reads back bit-exactly. File dates come from st_mtim with their
// nanoseconds; "now" from the system clock.
#pragma once

#include <QtGlobal>

namespace FolderBackendKit {

using FolderDate = double;

namespace FolderDates {

// Seconds between the Unix epoch and 2001-01-01T00:00:00Z.
constexpr qint64 referenceOffsetSeconds = 978307200;

// 0001-01-01T00:00:00Z: the date of an item whose attributes cannot be read.
constexpr FolderDate distantPast = -63114076800.0;

// The current wall-clock time.
FolderDate now();

// A file-system time (seconds and nanoseconds since the Unix epoch).
FolderDate fromUnix(qint64 seconds, qint64 nanoseconds);

} // namespace FolderDates

} // namespace FolderBackendKit
