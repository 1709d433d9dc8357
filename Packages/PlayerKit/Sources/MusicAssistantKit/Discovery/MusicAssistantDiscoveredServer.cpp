/*
 * Gives a discovered server the name it is shown under, a hash over all three fields that its
 * defaulted equality compares, and a debug print that hides the id, URL and name.
 */
#include "MusicAssistantKit/Discovery/MusicAssistantDiscoveredServer.h"

#include "MusicAssistantKit/Settings/MusicAssistantServerConfiguration.h"

#include "Support/HashCombine.h"
#include "Support/Logging.h"

#include <QDebug>

namespace MusicAssistantKit {

QString MusicAssistantDiscoveredServer::displayName() const
{
    // The fallback host is taken in fully encoded form, so an internationalised host name is
    // passed on in its ASCII form.
    return MusicAssistantServerConfiguration::displayName(name, url.host(QUrl::FullyEncoded));
}

size_t qHash(const MusicAssistantDiscoveredServer& server, size_t seed)
{
    return Support::hashFields(seed, server.id, server.url, server.name);
}

QDebug operator<<(QDebug debug, const MusicAssistantDiscoveredServer&)
{
    QDebugStateSaver saver(debug);
    debug.noquote().nospace() << "MusicAssistantDiscoveredServer(" << Support::Redacted::text() << ')';
    return debug;
}

} // namespace MusicAssistantKit
