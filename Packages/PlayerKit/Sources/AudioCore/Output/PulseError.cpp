/*
 * Builds a PulseError whose text is libpulse's own wording for an error code.
 */
#include "AudioCore/Output/PulseError.h"

#include <pulse/error.h>

namespace AudioCore {

PulseError PulseError::fromCode(Kind kind, int code)
{
    return PulseError(kind, QString::fromUtf8(pa_strerror(code)));
}

} // namespace AudioCore
