// An event the Music Assistant server pushes over the WebSocket: its name, the id of the object
// it concerns, and its payload kept unread. No event name is interpreted here.
#pragma once

#include "MusicAssistantKit/MAJSON.h"

#include <QString>

#include <optional>

namespace MusicAssistantKit {

struct MAServerEvent {
    QString event;
    std::optional<QString> objectID;
    MAJSON data;

    // An object with a string "event"; anything else gives no event. "object_id" is kept only
    // when it is a string; a missing "data" is the null value, so present null and missing agree.
    static std::optional<MAServerEvent> fromJSON(const MAJSON& json);

    friend bool operator==(const MAServerEvent&, const MAServerEvent&) = default;
};

size_t qHash(const MAServerEvent& value, size_t seed = 0);

} // namespace MusicAssistantKit
