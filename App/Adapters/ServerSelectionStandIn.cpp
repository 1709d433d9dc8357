#include "Adapters/ServerSelectionStandIn.h"

#include "PlaybackLog.h"

namespace Tavlen {

void ServerSelectionStandIn::activeServerDropped()
{
    qCInfo(lcPlayback) << "server in use dropped; no server selection to choose again";
}

} // namespace Tavlen
