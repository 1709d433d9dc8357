#include "AudioCore/EQ/EQFFile.h"

#include "AudioCore/EQ/EQPreset.h"
#include "AudioCore/EQ/EQState.h"
#include "AudioCore/Windows1252.h"

#include <QStringEncoder>

#include <cstring>

namespace AudioCore {

namespace {

constexpr int nameBytes = 257;
constexpr int writtenNameBytes = 256;
constexpr int headerTextBytes = 27;

QString decodeName(const QByteArray& bytes)
{
    return Windows1252::decode(bytes).value_or(QString::fromUtf8(bytes));
}

// Windows-1252 bytes of the name; each code point the encoding cannot hold becomes "?" (never
// the codec's own substitute, 0x1A). Stops once `limit` bytes are written.
QByteArray encodeName(const QString& name, qsizetype limit)
{
    QByteArray bytes;
    for (qsizetype i = 0; i < name.size() && bytes.size() < limit;) {
        const qsizetype length = name[i].isHighSurrogate() && i + 1 < name.size()
                && name[i + 1].isLowSurrogate() ? 2 : 1;
        const QStringView codePoint = QStringView(name).mid(i, length);
        i += length;
        // A fresh encoder per code point: Qt 6.4's ICU-backed encoder does not come back from
        // resetState() after an unmappable character.
        QStringEncoder encoder("windows-1252");
        const QByteArray encoded = encoder.isValid() ? QByteArray(encoder(codePoint)) : QByteArray();
        if (encoder.hasError() || encoded.size() != 1
            || Windows1252::isUndefined(uchar(encoded[0])))
            bytes.append('?');
        else
            bytes.append(encoded);
    }
    return bytes.left(limit);
}

float decibelsFromByte(uchar byte)
{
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
    if (bytes.size() < headerBytes || std::memcmp(bytes.constData(), header, headerTextBytes) != 0)
        throw ParseError(ParseError::Kind::invalidHeader);

    QList<EQPreset> presets;
    for (qsizetype start = headerBytes; start < bytes.size(); start += recordBytes) {
        if (bytes.size() < start + recordBytes)
            throw ParseError(ParseError::Kind::truncated);
        const char* record = bytes.constData() + start;
        const void* end = std::memchr(record, 0, nameBytes);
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
        QByteArray name = encodeName(preset.name, writtenNameBytes);
        name.resize(nameBytes, '\0');
        bytes.append(name);
        for (float gain : EQState::normalized(preset.gains))
            bytes.append(byteFromDecibels(gain));
        bytes.append(byteFromDecibels(EQState::clamped(preset.preamp)));
    }
    return bytes;
}

} // namespace AudioCore
