#include "AudioCore/Windows1252.h"

#include <QStringDecoder>

#include <algorithm>

namespace AudioCore {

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
        return std::nullopt;
    QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace AudioCore
