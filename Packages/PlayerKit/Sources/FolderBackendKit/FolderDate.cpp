/*
 * Turns system-clock and file-system times into seconds since the index's reference date.
 */
#include "FolderBackendKit/FolderDate.h"

#include <chrono>

namespace FolderBackendKit::FolderDates {

FolderDate now()
{
    using namespace std::chrono;
    const auto sinceEpoch = duration_cast<nanoseconds>(system_clock::now().time_since_epoch());
    return fromUnix(sinceEpoch.count() / 1'000'000'000, sinceEpoch.count() % 1'000'000'000);
}

FolderDate fromUnix(qint64 seconds, qint64 nanoseconds)
{
    // Subtracting as integers before the conversion keeps the whole seconds exact.
    return double(seconds - referenceOffsetSeconds) + double(nanoseconds) / 1e9;
}

} // namespace FolderBackendKit::FolderDates
