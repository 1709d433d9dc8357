/*
 * Gives a discovered host a hash over the same two fields that its defaulted equality compares, so
 * equal hosts hash equally, and a debug print that never shows the address.
 */
#include "MusicAssistantKit/Discovery/MusicAssistantDiscoveredHost.h"

#include "Support/HashCombine.h"
#include "Support/Logging.h"

#include <QDebug>

namespace MusicAssistantKit {

size_t qHash(const MusicAssistantDiscoveredHost& host, size_t seed)
{
    return Support::hashFields(seed, host.host, host.port);
}

QDebug operator<<(QDebug debug, const MusicAssistantDiscoveredHost&)
{
    QDebugStateSaver saver(debug);
    debug.noquote().nospace() << "MusicAssistantDiscoveredHost(" << Support::Redacted::text() << ')';
    return debug;
}

} // namespace MusicAssistantKit
