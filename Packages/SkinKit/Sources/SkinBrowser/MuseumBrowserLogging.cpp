/*
 * Defines lcMuseumBrowser through the shared macro with the short name SkinMuseum.
 */
#include "SkinBrowser/MuseumBrowserLogging.h"

#include "Support/Logging.h"

TAVLEN_LOGGING_CATEGORY(lcMuseumBrowser, "SkinMuseum")
