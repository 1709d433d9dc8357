/*
 * Converts the group update, whose three members are all optional strings, to and from a JSON
 * object.
 */
#include "SendspinKit/Messages/SendspinGroupUpdate.h"

#include "MusicAssistantKit/MAObjectReader.h"

using namespace MusicAssistantKit;
using namespace Qt::StringLiterals;

namespace SendspinKit {

MAJSON SendspinGroupUpdate::toJSON() const
{
    // Only present fields become members; an empty optional writes nothing, not null, so a record
    // with none set encodes as {}.
    MAJSON::Object members;
    if (playbackState)
        members.append({u"playback_state"_s, *playbackState});
    if (groupID)
        members.append({u"group_id"_s, *groupID});
    if (groupName)
        members.append({u"group_name"_s, *groupName});
    return MAJSON(std::move(members));
}

SendspinGroupUpdate SendspinGroupUpdate::fromJSON(const MAJSON& json, const MADecodePath& path)
{
    const MAObjectReader reader(json, path);
    SendspinGroupUpdate record;
    // Each member is read on its own, and the strings are not checked against any set of states.
    record.playbackState = reader.optional<QString>(u"playback_state");
    record.groupID = reader.optional<QString>(u"group_id");
    record.groupName = reader.optional<QString>(u"group_name");
    return record;
}

} // namespace SendspinKit
