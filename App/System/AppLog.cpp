/*
 * Defines the lcApp logging category under the name "App".
 */
#include "AppLog.h"

#include "Support/Logging.h"

namespace Tavlen {

TAVLEN_LOGGING_CATEGORY(lcApp, "App")

} // namespace Tavlen
