/*
 * Turns the decode error into user text that names the offending key, with one sentence per kind.
 */
#include "AudioCore/EQ/EQDecodeError.h"

namespace AudioCore {

QString EQDecodeError::description() const
{
    return kind == Kind::wrongType
        ? QStringLiteral("The equalizer setting \"%1\" has the wrong type.").arg(key)
        : QStringLiteral("The equalizer setting \"%1\" is missing.").arg(key);
}

} // namespace AudioCore
