// Windows-1252 (code page 1252) text as the old Windows players wrote it into preset and
// playlist files. The one decoder of this encoding in the code base.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace AudioCore {

struct Windows1252 {
    // The bytes as text, or nothing when a byte is one of the five the code page leaves
    // undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) or the system has no such codec.
    static std::optional<QString> decode(const QByteArray& bytes);

    // True for the five byte values the code page leaves undefined.
    static bool isUndefined(uchar byte);
};

} // namespace AudioCore
