/*
 * Checks ByteReader's little-endian reads and bounds: a failed read returns nullopt and leaves
 * position as it was, a position equal to the size still allows an empty read, and negative,
 * oversized or overflowing positions and lengths are refused.
 */
#include "SkinKit/Parsers/ByteReader.h"

#include <gtest/gtest.h>

using SkinKit::ByteReader;

TEST(ByteReader, ReadsLittleEndianAndAdvances)
{
    const QByteArray data("\x01\x02\x03\x04\x05\x06\x07", 7);
    ByteReader reader(data);
    EXPECT_EQ(reader.u16(), 0x0201);
    EXPECT_EQ(reader.u32(), 0x06050403u);
    EXPECT_EQ(reader.position, 6);
    EXPECT_EQ(reader.u16(), std::nullopt);
    EXPECT_EQ(reader.position, 6);
    EXPECT_EQ(reader.bytes(1)->toByteArray(), QByteArray("\x07"));
    ASSERT_TRUE(reader.bytes(0));
    EXPECT_TRUE(reader.bytes(0)->isEmpty());
    EXPECT_EQ(reader.bytes(1), std::nullopt);
}

TEST(ByteReader, RefusesNegativeAndOutOfRangePositions)
{
    const QByteArray data(8, 'x');
    ByteReader reader(data);
    reader.position = -1;
    EXPECT_EQ(reader.u16(), std::nullopt);
    reader.position = 9;
    EXPECT_EQ(reader.bytes(0), std::nullopt);
    // INT64_MAX makes position plus length overflow, and the read must still be refused.
    reader.position = INT64_MAX;
    EXPECT_EQ(reader.u32(), std::nullopt);
    reader.position = 0;
    EXPECT_EQ(reader.bytes(-1), std::nullopt);
    EXPECT_EQ(reader.bytes(INT64_MAX), std::nullopt);
    EXPECT_EQ(reader.bytes(8)->size(), 8);
}
