/*
 * Defines the selection log category that the header declares.
 */
#include "MusicAssistantKit/Discovery/MusicAssistantSelectionLog.h"

#include "Support/Logging.h"

namespace MusicAssistantKit {
TAVLEN_LOGGING_CATEGORY(lcMusicAssistantSelection, "MusicAssistantSelection")
}
