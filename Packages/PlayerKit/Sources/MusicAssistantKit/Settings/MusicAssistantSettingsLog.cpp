/*
 * Defines lcMusicAssistantSettings, the category the settings code logs to.
 */
#include "MusicAssistantKit/Settings/MusicAssistantSettingsLog.h"

#include "Support/Logging.h"

namespace MusicAssistantKit {
TAVLEN_LOGGING_CATEGORY(lcMusicAssistantSettings, "MusicAssistantSettings")
}
