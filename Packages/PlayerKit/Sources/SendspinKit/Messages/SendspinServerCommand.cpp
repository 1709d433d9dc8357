/*
 * Converts the command payload, which holds at most one player command, to and from JSON.
 */
#include "SendspinKit/Messages/SendspinServerCommand.h"

#include "MusicAssistantKit/MAObjectReader.h"

using namespace MusicAssistantKit;
using namespace Qt::StringLiterals;

namespace SendspinKit {

MAJSON SendspinServerCommand::toJSON() const
{
    MAJSON::Object members;
    // Without a player command the payload encodes as an empty object.
    if (player)
        members.append({u"player"_s, player->toJSON()});
    return MAJSON(std::move(members));
}

SendspinServerCommand SendspinServerCommand::fromJSON(const MAJSON& json, const MADecodePath& path)
{
    const MAObjectReader reader(json, path);
    // A missing player member yields no command rather than an error.
    return {reader.optional<SendspinPlayerCommand>(u"player")};
}

} // namespace SendspinKit
