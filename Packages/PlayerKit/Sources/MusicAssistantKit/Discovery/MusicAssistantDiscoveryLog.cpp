/*
 * Defines the discovery log category that the header declares.
 */
#include "MusicAssistantKit/Discovery/MusicAssistantDiscoveryLog.h"

#include "Support/Logging.h"

namespace MusicAssistantKit {
TAVLEN_LOGGING_CATEGORY(lcMusicAssistantDiscovery, "MusicAssistantDiscovery")
}
