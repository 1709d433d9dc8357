/*
 * Gives each location hint kind the fixed sentence shown under a server's Wi-Fi networks.
 */
#include "MusicAssistantKit/Settings/MusicAssistantLocationMessage.h"

namespace MusicAssistantKit {

QString MusicAssistantLocationMessage::text() const
{
    switch (kind_) {
    case Kind::needsLocationAccess:
        return QStringLiteral(
            "Using the network name needs Location access. Tavlen still finds your server by trying each one.");
    case Kind::notOnWiFi:
        return QStringLiteral("Not connected to Wi-Fi.");
    }
    // Reached only for a kind value outside the enum; the empty string then shows no hint.
    return {};
}

} // namespace MusicAssistantKit
