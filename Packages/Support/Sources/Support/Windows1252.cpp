#include "Support/Windows1252.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <array>

namespace Support {

namespace {

// 0x80-0x9F of the code page (0 marks the undefined bytes); every other byte is its Latin-1
// code point. Used where Qt has no "windows-1252" codec (a build without ICU).
constexpr std::array<char16_t, 32> high{
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

QString decodeByTable(const QByteArray& bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (const char byte : bytes) {
        const auto value = uchar(byte);
        text += (value >= 0x80 && value <= 0x9F) ? QChar(high[value - 0x80]) : QChar(value);
    }
    return text;
}

std::optional<char> encodeByTable(QStringView codePoint)
{
    if (codePoint.size() != 1)
        return std::nullopt;
    const char16_t unit = codePoint[0].unicode();
    if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF))
        return char(unit);
    const auto found = std::find(high.begin(), high.end(), unit);
    if (found == high.end())
        return std::nullopt;
    return char(0x80 + (found - high.begin()));
}

} // namespace

bool Windows1252::isUndefined(uchar byte)
{
    return byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D;
}

std::optional<QString> Windows1252::decode(const QByteArray& bytes)
{
    // Qt 6.4's ICU codec maps the five undefined bytes to C1 controls without reporting an
    // error, so they are refused here first.
    if (std::any_of(bytes.begin(), bytes.end(), [](char c) { return isUndefined(uchar(c)); }))
        return std::nullopt;
    QStringDecoder decoder(
        "windows-1252", QStringConverter::Flag::ConvertInitialBom | QStringConverter::Flag::Stateless);
    if (!decoder.isValid())
        return decodeByTable(bytes);
    QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

QByteArray Windows1252::encode(QStringView text, qsizetype limitBytes)
{
    QByteArray bytes;
    for (qsizetype i = 0; i < text.size() && bytes.size() < limitBytes;) {
        const qsizetype length =
            text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2 : 1;
        const QStringView codePoint = text.mid(i, length);
        i += length;
        // A fresh encoder per code point: Qt 6.4's ICU-backed encoder does not come back from
        // resetState() after an unmappable character.
        QStringEncoder encoder("windows-1252");
        if (!encoder.isValid()) {
            bytes.append(encodeByTable(codePoint).value_or('?'));
            continue;
        }
        const QByteArray encoded = encoder(codePoint);
        if (encoder.hasError() || encoded.size() != 1 || isUndefined(uchar(encoded[0])))
            bytes.append('?');
        else
            bytes.append(encoded);
    }
    return bytes.left(limitBytes);
}

} // namespace Support
