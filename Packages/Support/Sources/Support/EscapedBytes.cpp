/*
 * Renders raw bytes as readable log text and tells whether bytes are well-formed UTF-8.
 */
#include "Support/EscapedBytes.h"

#include <QStringDecoder>

namespace Support {

QString escapedBytes(const QByteArray& bytes)
{
    QString text;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        // The backslash is escaped too, so every "\x" in the output is an escape. For example byte
        // 0x5C becomes "\x5c" and 0xC3 becomes "\xc3", in lowercase hex.
        if (byte >= 0x20 && byte < 0x7F && byte != '\\')
            text += QLatin1Char(c);
        else
            text += QStringLiteral("\\x%1").arg(byte, 2, 16, QLatin1Char('0'));
    }
    return text;
}

bool isValidUtf8(const QByteArray& bytes)
{
    // A stateless decoder holds no bytes back for more input, so a sequence cut off at the end
    // counts as an error.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString decoded = decoder.decode(bytes); // decoding happens on conversion
    return !decoder.hasError();
}

} // namespace Support
