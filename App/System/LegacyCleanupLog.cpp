/*
 * Defines the lcLegacyCleanup logging category under the name "LegacyCleanup".
 */
#include "LegacyCleanupLog.h"

#include "Support/Logging.h"

namespace Tavlen {

TAVLEN_LOGGING_CATEGORY(lcLegacyCleanup, "LegacyCleanup")

} // namespace Tavlen
