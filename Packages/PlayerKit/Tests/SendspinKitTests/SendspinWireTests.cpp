// Reading binary audio frames.
#include "Printing.h"
#include "SendspinKit/SendspinError.h"
#include "SendspinKit/SendspinWire.h"

#include <gtest/gtest.h>

#include <limits>

using namespace SendspinKit;
using namespace Qt::StringLiterals;

namespace {

// Each int is cast to char, so 255 is stored as the byte 0xFF and 128 as 0x80.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray result;
    for (const int value : values)
        result.append(static_cast<char>(value));
    return result;
}

TEST(SendspinWire, skipsFramesOfOtherTypes)
{
    // The header is nine bytes: the type byte 4 followed by the eight-byte server time, as the
    // cases below lay out.
    EXPECT_EQ(SendspinWire::audioHeaderLength, 9);
    // Frames whose first byte is not 4, including an empty one, give nullopt rather than an error;
    // 0x84 shows that the whole first byte is compared.
    EXPECT_EQ(SendspinWire::parseAudioChunk(QByteArray()), std::nullopt);
    EXPECT_EQ(SendspinWire::parseAudioChunk(bytes({3})), std::nullopt);
    EXPECT_EQ(SendspinWire::parseAudioChunk(bytes({5, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3})), std::nullopt);
    EXPECT_EQ(SendspinWire::parseAudioChunk(QByteArray(100, char(0x84))), std::nullopt);
}

TEST(SendspinWire, refusesAnAudioFrameShorterThanItsHeader)
{
    // A type byte of 4 with only 1 or 8 bytes, short of the 9-byte header, must throw
    // malformed("audio").
    for (const QByteArray& frame : {bytes({4}), bytes({4, 0, 0, 0, 0, 0, 0, 1})}) {
        try {
            (void)SendspinWire::parseAudioChunk(frame, SendspinWire::Dialect::legacy);
            // Reached only when parsing did not throw.
            ADD_FAILURE() << "no error for " << frame.size() << " bytes";
        } catch (const SendspinError& error) {
            EXPECT_EQ(error, SendspinError::malformed(u"audio"_s));
        }
    }
}

TEST(SendspinWire, readsTheServerTimeAsSignedBigEndian)
{
    constexpr qint64 minimum = std::numeric_limits<qint64>::min();
    constexpr qint64 maximum = std::numeric_limits<qint64>::max();
    // Worked values: bytes 1, 2 in the last two places give 0x0102 = 258; eight 0xFF bytes give -1
    // in two's complement; 0x80 then zeros gives the minimum.
    const struct {
        QByteArray frame;
        qint64 serverMicros;
    } cases[] = {
        {bytes({4, 0, 0, 0, 0, 0, 0, 1, 2}), 258},
        {bytes({4, 255, 255, 255, 255, 255, 255, 255, 255}), -1},
        {bytes({4, 128, 0, 0, 0, 0, 0, 0, 0}), minimum},
        {bytes({4, 127, 255, 255, 255, 255, 255, 255, 255}), maximum},
        {bytes({4, 0, 6, 0x0a, 0x3c, 0x2d, 0x1e, 0x0f, 0x00}), 0x00060a3c2d1e0f00},
    };
    for (const auto& [frame, serverMicros] : cases)
        EXPECT_EQ(SendspinWire::parseAudioChunk(frame), (SendspinAudioChunk{serverMicros, {}}));
}

TEST(SendspinWire, passesThePayloadOnUnchanged)
{
    QByteArray payload(5760, Qt::Uninitialized);
    for (qsizetype i = 0; i < payload.size(); ++i)
        payload[i] = static_cast<char>((i * 7 + 3) % 256);
    const QByteArray frame = bytes({4, 0, 0, 0, 0, 0, 0, 0, 9}) + payload;
    // 9 header bytes plus 5760 payload bytes; the header's last byte gives a server time of 9.
    ASSERT_EQ(frame.size(), 5769);
    const auto chunk = SendspinWire::parseAudioChunk(frame);
    ASSERT_TRUE(chunk);
    EXPECT_EQ(chunk->serverMicros, 9);
    EXPECT_EQ(chunk->payload, payload);
}

} // namespace
