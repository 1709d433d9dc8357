/*
 * Defines the Playback logging category declared in PlaybackLog.h.
 */
#include "PlaybackLog.h"

#include "Support/Logging.h"

namespace Tavlen {

TAVLEN_LOGGING_CATEGORY(lcPlayback, "Playback")

} // namespace Tavlen
