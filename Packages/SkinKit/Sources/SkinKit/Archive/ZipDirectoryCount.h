// How many members a ZIP archive announces, read from its end records before libzip opens it.
// libzip 1.7.3 reads the whole central directory of every end record it finds in the archive's
// last 64 KiB before zip_open returns: a directory of 100,000 one-byte members costs most of a
// second and 50 MB before a cap on the member count can look at it. Reading the counts first lets
// such an archive be refused at once.
#pragma once

#include <QByteArray>
#include <cstdint>
#include <functional>

namespace SkinKit::ZipDirectoryCount {

// The bytes of the archive from an offset: at most `size`, fewer at its end, none when unreadable.
using ReadAt = std::function<QByteArray(std::int64_t offset, std::int64_t size)>;

// The largest member count of the end-of-central-directory records libzip would read (its ZIP64
// record's count when a locator precedes it), counting only records whose directory lies before
// them and is long enough to hold that many entries; 0 when there is none.
std::uint64_t largestAnnounced(std::int64_t archiveBytes, const ReadAt& readAt);

} // namespace SkinKit::ZipDirectoryCount
