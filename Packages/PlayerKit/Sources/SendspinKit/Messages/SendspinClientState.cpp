/*
 * Converts the state payload, an availability flag plus the nested player state, to and from a
 * JSON object.
 */
#include "SendspinKit/Messages/SendspinClientState.h"

#include "MusicAssistantKit/MAObjectReader.h"

using namespace MusicAssistantKit;
using namespace Qt::StringLiterals;

namespace SendspinKit {

MAJSON SendspinClientState::toJSON() const
{
    return MAJSON(MAJSON::Object{
        {u"available"_s, available},
        {u"player"_s, player.toJSON()},
    });
}

SendspinClientState SendspinClientState::fromJSON(const MAJSON& json, const MADecodePath& path)
{
    const MAObjectReader reader(json, path);
    SendspinClientState record;
    record.available = reader.required<bool>(u"available");
    // Both members are required; a missing or malformed player object throws MADecodeError like
    // any other field.
    record.player = reader.required<SendspinPlayerState>(u"player");
    return record;
}

} // namespace SendspinKit
