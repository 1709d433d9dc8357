// The end records searched are those libzip searches: every "PK\5\6" signature in the last
// 65,535 + 22 bytes (the largest comment plus the record) and the 20 bytes of a ZIP64 locator
// before them. A record counts only when libzip could take it, so bytes that happen to look like a
// signature inside a member's data do not refuse an archive.
#include "SkinKit/Archive/ZipDirectoryCount.h"

#include "SkinKit/Parsers/ByteReader.h"

#include <algorithm>
#include <optional>

namespace SkinKit::ZipDirectoryCount {

namespace {

constexpr std::int64_t endRecordBytes = 22;
constexpr std::int64_t locatorBytes = 20;
constexpr std::int64_t zip64RecordBytes = 56;
constexpr std::int64_t maxCommentBytes = 65535;
// The fixed part of one central-directory entry.
constexpr std::uint64_t directoryEntryBytes = 46;

struct Directory {
    std::uint64_t count = 0;
    std::uint64_t size = 0;
    std::uint64_t offset = 0;
    // Where the directory must have ended: at the end record that announces it.
    std::uint64_t recordStart = 0;
};

std::optional<std::uint64_t> u64(ByteReader& reader)
{
    const auto low = reader.u32();
    const auto high = reader.u32();
    if (!low || !high)
        return std::nullopt;
    return (std::uint64_t(*high) << 32) | *low;
}

// The ZIP64 end record that a locator ending at `recordStart` points to; nothing when there is no
// locator, and an empty directory when the record it names is unreadable (libzip then fails).
std::optional<Directory> zip64Directory(std::int64_t recordStart, const ReadAt& readAt)
{
    if (recordStart < locatorBytes)
        return std::nullopt;
    const QByteArray locator = readAt(recordStart - locatorBytes, locatorBytes);
    if (locator.size() != locatorBytes || !locator.startsWith("PK\x06\x07"))
        return std::nullopt;
    ByteReader locatorReader(locator);
    locatorReader.position = 8;
    const std::optional<std::uint64_t> recordOffset = u64(locatorReader);
    if (!recordOffset || *recordOffset >= std::uint64_t(recordStart))
        return Directory{};
    const QByteArray record = readAt(std::int64_t(*recordOffset), zip64RecordBytes);
    if (record.size() != zip64RecordBytes || !record.startsWith("PK\x06\x06"))
        return Directory{};
    ByteReader reader(record);
    reader.position = 32;
    const auto count = u64(reader);
    const auto size = u64(reader);
    const auto offset = u64(reader);
    if (!count || !size || !offset)
        return Directory{};
    return Directory{*count, *size, *offset, *recordOffset};
}

bool plausible(const Directory& directory)
{
    return directory.offset <= directory.recordStart
        && directory.size <= directory.recordStart - directory.offset
        && directory.count <= directory.size / directoryEntryBytes;
}

} // namespace

std::uint64_t largestAnnounced(std::int64_t archiveBytes, const ReadAt& readAt)
{
    const std::int64_t tailBytes = std::min(archiveBytes, maxCommentBytes + endRecordBytes);
    const std::int64_t tailStart = archiveBytes - tailBytes;
    const QByteArray tail = readAt(tailStart, tailBytes);
    std::uint64_t largest = 0;
    for (qsizetype at = tail.indexOf("PK\x05\x06"); at >= 0 && at + endRecordBytes <= tail.size();
         at = tail.indexOf("PK\x05\x06", at + 1)) {
        const std::int64_t recordStart = tailStart + at;
        Directory directory;
        if (const std::optional<Directory> zip64 = zip64Directory(recordStart, readAt)) {
            directory = *zip64;
        } else {
            ByteReader reader(tail);
            reader.position = at + 10;
            directory.count = reader.u16().value_or(0);
            directory.size = reader.u32().value_or(0);
            directory.offset = reader.u32().value_or(0);
            directory.recordStart = std::uint64_t(recordStart);
        }
        if (plausible(directory))
            largest = std::max(largest, directory.count);
    }
    return largest;
}

} // namespace SkinKit::ZipDirectoryCount
