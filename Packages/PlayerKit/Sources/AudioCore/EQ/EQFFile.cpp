/*
 * Reads and writes the preset library format in memory. parse checks the header text, then walks
 * fixed-size records and decodes each name and its slider bytes into an EQPreset. serialize writes
 * the header and one whole record per preset, with slider bytes going through EQPreset's
 * slider-to-dB conversions.
 */
#include "AudioCore/EQ/EQFFile.h"

#include "AudioCore/EQ/EQPreset.h"
#include "AudioCore/EQ/EQState.h"
#include "Support/Windows1252.h"

#include <cstring>

namespace AudioCore {

namespace {

constexpr int nameBytes = 257;
constexpr int writtenNameBytes = 256;
constexpr int headerTextBytes = 27;

QString decodeName(const QByteArray& bytes)
{
    // Bytes that Windows-1252 decoding rejects are read as UTF-8.
    return Support::Windows1252::decode(bytes).value_or(QString::fromUtf8(bytes));
}

float decibelsFromByte(uchar byte)
{
    // Byte 31 gives slider 33, which is 0 dB; byte 0 gives slider 64, which is +12 dB.
    return EQPreset::decibels(64 - int(byte)); // bytes above 63 give values below 1: -12 dB
}

char byteFromDecibels(float decibels)
{
    return char(64 - EQPreset::winampValue(decibels));
}

} // namespace

QString EQFFile::ParseError::description() const
{
    return kind == Kind::invalidHeader ? QStringLiteral("invalidHeader") : QStringLiteral("truncated");
}

QList<EQPreset> EQFFile::parse(const QByteArray& bytes)
{
    // Only the header text is compared; the four bytes after it, up to headerBytes, are not
    // checked.
    if (bytes.size() < headerBytes || std::memcmp(bytes.constData(), header, headerTextBytes) != 0)
        throw ParseError(ParseError::Kind::invalidHeader);

    QList<EQPreset> presets;
    // A buffer of exactly 31 bytes yields no presets; 299 bytes yields one; 300 bytes throws
    // truncated.
    for (qsizetype start = headerBytes; start < bytes.size(); start += recordBytes) {
        if (bytes.size() < start + recordBytes)
            throw ParseError(ParseError::Kind::truncated);
        const char* record = bytes.constData() + start;
        const void* end = std::memchr(record, 0, nameBytes);
        // The name ends at the first NUL in its field, or takes all 257 bytes when there is none.
        const qsizetype nameLength = end ? static_cast<const char*>(end) - record : nameBytes;

        QList<float> gains;
        for (int band = 0; band < EQState::bandCount; ++band)
            gains.append(decibelsFromByte(uchar(record[nameBytes + band])));
        const float preamp = decibelsFromByte(uchar(record[nameBytes + EQState::bandCount]));
        presets.append(EQPreset(decodeName(QByteArray(record, nameLength)), preamp, gains));
    }
    return presets;
}

QByteArray EQFFile::serialize(const QList<EQPreset>& presets)
{
    QByteArray bytes(header);
    bytes.append(char(0x1A));
    bytes.append("!--");
    for (const EQPreset& preset : presets) {
        QByteArray name = Support::Windows1252::encode(preset.name, writtenNameBytes);
        // Pads the name with NUL bytes to the full field, or cuts it to the field's length.
        name.resize(nameBytes, '\0');
        bytes.append(name);
        for (float gain : EQState::normalized(preset.gains))
            bytes.append(byteFromDecibels(gain));
        bytes.append(byteFromDecibels(EQState::clamped(preset.preamp)));
    }
    return bytes;
}

} // namespace AudioCore
