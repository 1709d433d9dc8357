// The log category of discovery, "co.quorbel.tavlen.MusicAssistantDiscovery". Lines carry counts
// only: never a host, an address, a server id or a name.
#pragma once

#include <QLoggingCategory>

namespace MusicAssistantKit {
Q_DECLARE_LOGGING_CATEGORY(lcMusicAssistantDiscovery)
}
