// Equalizer preset library files: golden bytes, every way a file can be cut, and names.
#include "AudioCore/EQ/EQFFile.h"
#include "AudioCore/EQ/EQPreset.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cmath>

using namespace AudioCore;
using ParseError = EQFFile::ParseError;

namespace {

// Reports only which kind of ParseError the parser threw, or nullopt when it parsed.
std::optional<ParseError::Kind> failureOf(const QByteArray& bytes)
{
    try {
        EQFFile::parse(bytes);
        return std::nullopt;
    } catch (const ParseError& error) {
        return error.kind;
    }
}

QByteArray headerBytes()
{
    // 27 bytes of text and version, then four more; 31 is the offset of the first record in every
    // test below.
    return QByteArray("Winamp EQ library file v1.1\x1A!--", 31);
}

// One 268-byte record: the name zero-padded to 257 bytes, then 11 equal slider bytes, ten bands
// before the preamp. The default 31 reads as 0 dB.
QByteArray record(const QByteArray& name, char slider = 31)
{
    QByteArray bytes = name;
    bytes.resize(257, '\0');
    bytes.append(QByteArray(11, slider));
    return bytes;
}

TEST(EQFFile, EmptyLibrary)
{
    const QByteArray bytes = EQFFile::serialize({});
    EXPECT_EQ(bytes, headerBytes());
    EXPECT_TRUE(bytes.startsWith(EQFFile::header));
    EXPECT_TRUE(EQFFile::parse(bytes).isEmpty());
}

TEST(EQFFile, OneFlatPreset)
{
    const QByteArray bytes = EQFFile::serialize({EQPreset("Entry1", 0, {})});
    EXPECT_EQ(bytes.size(), 299);
    EXPECT_EQ(bytes, headerBytes() + record("Entry1", 0x1F));
}

TEST(EQFFile, LoudPreamp)
{
    const QByteArray bytes = EQFFile::serialize({EQPreset("p", 12, {})});
    // The +12 dB preamp, at record offset 267, is written as byte 0 while the flat bands stay at
    // 31, so a higher byte means a lower gain.
    EXPECT_EQ(bytes.mid(31 + 257, 10), QByteArray(10, 31));
    EXPECT_EQ(bytes.at(31 + 267), 0);

    const QList<EQPreset> read = EQFFile::parse(bytes);
    ASSERT_EQ(read.size(), 1);
    EXPECT_EQ(read[0].gains, QList<float>(10, 0.0f));
    EXPECT_EQ(read[0].preamp, 12.0f);
}

TEST(EQFFile, ParseFailures)
{
    const QByteArray twoRecords = headerBytes() + record("a") + record("b");
    EXPECT_EQ(failureOf(QByteArray()), ParseError::Kind::invalidHeader);
    EXPECT_EQ(failureOf(headerBytes().left(30)), ParseError::Kind::invalidHeader);
    EXPECT_EQ(failureOf("Winamp EQ library file v1.2\x1A!--"), ParseError::Kind::invalidHeader);
    // A partial record after whole ones is an error, whether it is 100 stray bytes or the last
    // record short by one byte.
    EXPECT_EQ(failureOf(headerBytes() + record("a") + QByteArray(100, 'x')), ParseError::Kind::truncated);
    EXPECT_EQ(failureOf(twoRecords.left(twoRecords.size() - 1)), ParseError::Kind::truncated);
    EXPECT_EQ(ParseError(ParseError::Kind::invalidHeader).description(), "invalidHeader");
    EXPECT_EQ(ParseError(ParseError::Kind::truncated).description(), "truncated");

    QByteArray oddTail = twoRecords;
    // Changing header bytes 27 to 30 still parses, so only the first 27 are compared.
    oddTail.replace(27, 4, "WXYZ");
    const QList<EQPreset> presets = EQFFile::parse(oddTail);
    ASSERT_EQ(presets.size(), 2);
    EXPECT_EQ(presets[1].name, "b");
}

TEST(EQFFile, EveryCutOfAFileFailsCleanly)
{
    const QByteArray bytes = EQFFile::serialize(EQPreset::builtIn());
    for (qsizetype cut = 0; cut < bytes.size(); ++cut) {
        // Under 31 bytes the header is incomplete; at 31 + k·268 the prefix holds k whole records
        // and parses (31 is an empty library); any other length ends inside a record, e.g. 299
        // parses and 300 is truncated.
        const auto failure = failureOf(bytes.left(cut));
        if (cut < 31)
            EXPECT_EQ(failure, ParseError::Kind::invalidHeader) << cut;
        else if ((cut - 31) % 268 == 0)
            EXPECT_EQ(failure, std::nullopt) << cut;
        else
            EXPECT_EQ(failure, ParseError::Kind::truncated) << cut;
    }
}

TEST(EQFFile, BytesOutOfRangeReadAsTheLowestSlider)
{
    QByteArray bytes = headerBytes() + record("x");
    // Offsets 257 and 258 are the first two bands and 267 the preamp; these bytes lie past the
    // slider range, yet each reads as -12 dB.
    bytes[31 + 257] = char(64);
    bytes[31 + 258] = char(0xFF);
    bytes[31 + 267] = char(200);
    const EQPreset preset = EQFFile::parse(bytes).first();
    EXPECT_EQ(preset.gains[0], -12.0f);
    EXPECT_EQ(preset.gains[1], -12.0f);
    EXPECT_EQ(preset.gains[2], 0.0f);
    EXPECT_EQ(preset.preamp, -12.0f);
}

TEST(EQFFile, BuiltInPresetsSurviveAWriteAndARead)
{
    EXPECT_EQ(EQFFile::parse(EQFFile::serialize(EQPreset::builtIn())), EQPreset::builtIn());
}

TEST(EQFFile, Names)
{
    QByteArray full = headerBytes() + QByteArray(257, 'n') + QByteArray(11, 31);
    EXPECT_EQ(EQFFile::parse(full).first().name, QString(257, 'n'));

    // Writing keeps 256 characters, so the 257-byte field always ends in a zero byte and the
    // record stays 268 bytes.
    const QByteArray written = EQFFile::serialize({EQPreset(QString(300, 'a'), 0, {})});
    EXPECT_EQ(written.size(), 31 + 268);
    EXPECT_EQ(EQFFile::parse(written).first().name, QString(256, 'a'));

    // Names are written one byte per character in a code page where € is 0x80 and é is 0xE9; each
    // character it lacks, the emoji included, becomes one '?'.
    const QByteArray euro = EQFFile::serialize({EQPreset(QString::fromUtf8("\u20AC\u4E2D\U0001F600\u00E9"), 0, {})});
    EXPECT_EQ(euro.mid(31, 5), QByteArray("\x80??\xE9\0", 5));
    EXPECT_EQ(EQFFile::parse(euro).first().name, QString::fromUtf8("\u20AC??\u00E9"));

    // 0x81 reads as U+FFFD but 0xC3 0xA9 as é, so the expected names show valid UTF-8 sequences
    // read as UTF-8 and other bytes through the code page.
    const QByteArray undefined = headerBytes() + record("A\x81\xC3\xA9");
    EXPECT_EQ(EQFFile::parse(undefined).first().name, QString::fromUtf8("A\uFFFD\u00E9"));
}

TEST(EQFFile, EveryRecordIsWholeWhateverThePreset)
{
    EQPreset none = EQPreset::fromJson(QJsonObject{{"name", "n"}, {"preamp", 0}, {"gains", QJsonArray{}}});
    EQPreset three = none;
    three.gains = {1, 2, 3};
    EQPreset eleven = none;
    eleven.gains = QList<float>(11, 5.8f);
    eleven.preamp = NAN;

    const QByteArray bytes = EQFFile::serialize({none, three, eleven});
    // Each record is 268 bytes whatever the preset: missing bands are written as 0 dB, the
    // eleventh gain is dropped and the NaN preamp becomes 0 dB.
    EXPECT_EQ(bytes.size(), 31 + 3 * 268);
    const QList<EQPreset> read = EQFFile::parse(bytes);
    ASSERT_EQ(read.size(), 3);
    // Gains are rounded to slider steps on write: 1, 2 and 3 come back as 1.2, 1.9 and 3.1, while
    // 5.8 is a step itself and stays.
    EXPECT_EQ(read[1].gains, (QList<float>{1.2f, 1.9f, 3.1f, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(read[2].gains, QList<float>(10, 5.8f));
    EXPECT_EQ(read[2].preamp, 0.0f);
}

} // namespace
