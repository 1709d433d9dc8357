/*
 * Bounds-checked little-endian reads: each read asks canRead before touching the data, assembles
 * the bytes low first (0x34 then 0x12 give 0x1234), and advances the position only when the read
 * succeeds.
 */
#include "SkinKit/Parsers/ByteReader.h"

namespace SkinKit {

bool ByteReader::canRead(std::int64_t count) const
{
    // Subtracting the position from the size, rather than adding the count to the position, cannot
    // overflow, even for a count near 2^63 or a position set past the end.
    return count >= 0 && position >= 0 && position <= size() && count <= size() - position;
}

std::optional<std::uint8_t> ByteReader::u8()
{
    if (!canRead(1))
        return std::nullopt;
    return static_cast<std::uint8_t>(bytes_[position++]);
}

std::optional<std::uint16_t> ByteReader::u16()
{
    if (!canRead(2))
        return std::nullopt;
    const auto* p = reinterpret_cast<const std::uint8_t*>(bytes_.data() + position);
    position += 2;
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::optional<std::uint32_t> ByteReader::u32()
{
    if (!canRead(4))
        return std::nullopt;
    const auto* p = reinterpret_cast<const std::uint8_t*>(bytes_.data() + position);
    position += 4;
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16)
        | (std::uint32_t(p[3]) << 24);
}

std::optional<QByteArrayView> ByteReader::bytes(std::int64_t count)
{
    if (!canRead(count))
        return std::nullopt;
    const QByteArrayView view = bytes_.sliced(position, count);
    position += count;
    return view;
}

} // namespace SkinKit
