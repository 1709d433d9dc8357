/*
 * Defines the lcUpdates logging category declared in the header.
 */
#include "Updates/UpdatesLog.h"

#include "Support/Logging.h"

namespace Tavlen {

TAVLEN_LOGGING_CATEGORY(lcUpdates, "Updates")

} // namespace Tavlen
