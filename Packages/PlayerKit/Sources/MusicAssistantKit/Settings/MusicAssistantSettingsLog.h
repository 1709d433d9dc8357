// The log category of the server settings and credentials, "co.quorbel.tavlen.MusicAssistantSettings".
// Nothing logged there carries a token, a server address or a server name.
#pragma once

#include <QLoggingCategory>

namespace MusicAssistantKit {
Q_DECLARE_LOGGING_CATEGORY(lcMusicAssistantSettings)
}
