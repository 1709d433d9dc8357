// The log category of the server selector and the selection controller,
// "co.quorbel.tavlen.MusicAssistantSelection". Lines carry counts and kinds only: never a name,
// an address, an SSID or a server id.
#pragma once

#include <QLoggingCategory>

namespace MusicAssistantKit {
Q_DECLARE_LOGGING_CATEGORY(lcMusicAssistantSelection)
}
