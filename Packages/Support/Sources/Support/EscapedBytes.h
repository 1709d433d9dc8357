// File names as bytes, for log lines about names that are not valid UTF-8 (which no text path can
// carry): printable ASCII stays as it is, every other byte (and the backslash) becomes "\xNN".
#pragma once

#include <QByteArray>
#include <QString>

namespace Support {

QString escapedBytes(const QByteArray& bytes);

// True when the bytes decode as UTF-8 without an error.
bool isValidUtf8(const QByteArray& bytes);

} // namespace Support
