/*
 * Maps each failure kind to the sentence the user is shown.
 */
#include "AudioCore/Import/AudioFileError.h"

namespace AudioCore {

QString AudioFileError::description() const
{
    switch (kind) {
    case Kind::notFound:
        return QStringLiteral("This file could not be found.");
    case Kind::unreadable:
        return QStringLiteral("This audio file could not be read.");
    case Kind::notAudio:
        return QStringLiteral("This file is not a supported audio file.");
    case Kind::unsupportedFormat:
        return QStringLiteral("This audio file's format is not supported.");
    }
    // Reached only for a value outside the four enumerators; it answers an empty string.
    return {};
}

} // namespace AudioCore
