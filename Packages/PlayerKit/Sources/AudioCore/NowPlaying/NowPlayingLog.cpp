/*
 * Defines the lcNowPlaying category that the header declares.
 */
#include "AudioCore/NowPlaying/NowPlayingLog.h"

#include "Support/Logging.h"

TAVLEN_LOGGING_CATEGORY(lcNowPlaying, "NowPlaying")
