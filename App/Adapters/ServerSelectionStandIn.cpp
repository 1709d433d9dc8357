/*
 * Handles the two server selection events by writing info lines to the playback log, with no other
 * effect.
 */
#include "Adapters/ServerSelectionStandIn.h"

#include "PlaybackLog.h"

namespace Tavlen {

void ServerSelectionStandIn::activeServerDropped()
{
    qCInfo(lcPlayback) << "server in use dropped; no server selection to choose again";
}

// Music Assistant settings
void ServerSelectionStandIn::serversEdited()
{
    qCInfo(lcPlayback) << "server list edited; no server selection to read it";
}

} // namespace Tavlen
