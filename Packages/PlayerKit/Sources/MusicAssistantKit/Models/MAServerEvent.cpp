/*
 * Reads a pushed server message by direct lookups instead of an MAObjectReader, so it takes no
 * decode path. A message lacking a string event is dropped as nullopt.
 */
#include "MusicAssistantKit/Models/MAServerEvent.h"

#include "Support/HashCombine.h"

namespace MusicAssistantKit {

std::optional<MAServerEvent> MAServerEvent::fromJSON(const MAJSON& json)
{
    const MAJSON* name = json.find(u"event");
    if (!name || !name->stringData())
        return std::nullopt;
    MAServerEvent event;
    event.event = *name->stringData();
    if (const MAJSON* objectID = json.find(u"object_id"))
        event.objectID = objectID->stringValue();
    if (const MAJSON* data = json.find(u"data"))
        event.data = *data;
    return event;
}

size_t qHash(const MAServerEvent& value, size_t seed)
{
    return Support::hashFields(seed, value.event, value.objectID, value.data);
}

} // namespace MusicAssistantKit
