/*
 * Maps the server/time reply to and from an MAJSON object of three integer members, each required
 * on decode.
 */
#include "SendspinKit/Messages/SendspinServerTime.h"

#include "MusicAssistantKit/MAObjectReader.h"

using namespace MusicAssistantKit;
using namespace Qt::StringLiterals;

namespace SendspinKit {

MAJSON SendspinServerTime::toJSON() const
{
    return MAJSON(MAJSON::Object{
        {u"client_transmitted"_s, clientTransmitted},
        {u"server_received"_s, serverReceived},
        {u"server_transmitted"_s, serverTransmitted},
    });
}

SendspinServerTime SendspinServerTime::fromJSON(const MAJSON& json, const MADecodePath& path)
{
    const MAObjectReader reader(json, path);
    SendspinServerTime record;
    // A failing required read leaves the function by exception, so no half-filled record is ever
    // returned.
    record.clientTransmitted = reader.required<qint64>(u"client_transmitted");
    record.serverReceived = reader.required<qint64>(u"server_received");
    record.serverTransmitted = reader.required<qint64>(u"server_transmitted");
    return record;
}

} // namespace SendspinKit
