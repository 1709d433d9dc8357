// Windows-1252 (code page 1252) text, as the old Windows players wrote it into preset files,
// playlists and skin readmes. The one decoder and encoder of this encoding in the code base; both
// treat the five byte values the code page leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) the
// same way: never decoded, never written.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <optional>

namespace Support {

struct Windows1252 {
    // The bytes as text, or nothing when one of them is an undefined byte.
    static std::optional<QString> decode(const QByteArray& bytes);

    // The text's bytes; each code point the code page cannot hold becomes "?" (never the codec's
    // own substitute, 0x1A). Stops once `limitBytes` bytes are written.
    static QByteArray encode(QStringView text, qsizetype limitBytes);

    // True for the five byte values the code page leaves undefined.
    static bool isUndefined(uchar byte);
};

} // namespace Support
