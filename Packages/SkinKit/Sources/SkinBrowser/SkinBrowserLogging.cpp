/*
 * Defines lcSkinBrowser, declared in the header, through the project's logging macro.
 */
#include "SkinBrowser/SkinBrowserLogging.h"

#include "Support/Logging.h"

TAVLEN_LOGGING_CATEGORY(lcSkinBrowser, "SkinBrowser")
