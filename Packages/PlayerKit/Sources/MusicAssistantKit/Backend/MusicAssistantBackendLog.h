// The Music Assistant backend's log category, "co.quorbel.tavlen.MusicAssistantBackend":
// "connected" at info, every other line at debug. Tokens never appear; errors by description.
#pragma once

#include <QLoggingCategory>

namespace MusicAssistantKit {
Q_DECLARE_LOGGING_CATEGORY(lcMusicAssistantBackend)
}
