/*
 * Hashes a proposal by its configuration id, its server id and the URL's key text, so URLs written
 * alike by urlKey hash alike. Debug output shows only a redaction placeholder, never the URL or
 * the ids.
 */
#include "MusicAssistantKit/Settings/MusicAssistantAddressProposal.h"

#include "MusicAssistantKit/Settings/MusicAssistantServerAddress.h"

#include "Support/HashCombine.h"
#include "Support/Logging.h"

#include <QDebug>

namespace MusicAssistantKit {

size_t qHash(const MusicAssistantAddressProposal& proposal, size_t seed)
{
    return Support::hashFields(seed, proposal.configurationID, proposal.serverID,
                               MusicAssistantServerAddress::urlKey(proposal.url));
}

QDebug operator<<(QDebug debug, const MusicAssistantAddressProposal&)
{
    QDebugStateSaver saver(debug);
    debug.noquote().nospace() << "MusicAssistantAddressProposal(" << Support::Redacted::text() << ')';
    return debug;
}

} // namespace MusicAssistantKit
