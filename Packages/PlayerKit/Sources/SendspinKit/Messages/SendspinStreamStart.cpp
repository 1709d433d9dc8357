/*
 * Converts the stream/start payload, both of whose members are optional; the player format nests
 * as a SendspinStreamFormat object.
 */
#include "SendspinKit/Messages/SendspinStreamStart.h"

#include "MusicAssistantKit/MAObjectReader.h"

using namespace MusicAssistantKit;
using namespace Qt::StringLiterals;

namespace SendspinKit {

MAJSON SendspinStreamStart::toJSON() const
{
    MAJSON::Object members;
    if (serverTransmitted)
        members.append({u"server_transmitted"_s, *serverTransmitted});
    if (player)
        members.append({u"player"_s, player->toJSON()});
    return MAJSON(std::move(members));
}

SendspinStreamStart SendspinStreamStart::fromJSON(const MAJSON& json, const MADecodePath& path)
{
    const MAObjectReader reader(json, path);
    SendspinStreamStart record;
    record.serverTransmitted = reader.optional<qint64>(u"server_transmitted");
    // A present player object is decoded as a SendspinStreamFormat; an absent one leaves nullopt.
    record.player = reader.optional<SendspinStreamFormat>(u"player");
    return record;
}

} // namespace SendspinKit
