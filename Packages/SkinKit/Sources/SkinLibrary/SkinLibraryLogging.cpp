/*
 * Defines the two log categories the header declares: index work and thumbnails.
 */
#include "SkinLibrary/SkinLibraryLogging.h"

#include "Support/Logging.h"

TAVLEN_LOGGING_CATEGORY(lcSkinLibrary, "SkinLibrary")
TAVLEN_LOGGING_CATEGORY(lcSkinThumbnails, "SkinThumbnails")
