// A little-endian reader over bytes that come from outside (bitmap and cursor files). Every read
// checks the remaining length first; a read that would pass the end, or start at a negative
// position, gives nothing and leaves the position where it was. The position is a signed 64-bit
// number that callers may set freely, so offsets taken from a file never overflow.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <cstdint>
#include <optional>

namespace SkinKit {

class ByteReader {
public:
    explicit ByteReader(QByteArrayView bytes) : bytes_(bytes) {}

    std::int64_t position = 0;

    std::int64_t size() const { return bytes_.size(); }

    std::optional<std::uint8_t> u8();
    std::optional<std::uint16_t> u16();
    std::optional<std::uint32_t> u32();
    // The next count bytes as a view into the reader's data; a negative count gives nothing and
    // zero bytes at the very end give an empty view.
    std::optional<QByteArrayView> bytes(std::int64_t count);

private:
    bool canRead(std::int64_t count) const;

    QByteArrayView bytes_;
};

} // namespace SkinKit
