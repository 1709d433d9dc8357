// What a Sendspin session tells its owner. The cases come with the session's connection
// handling; until then a session emits none.
#pragma once

namespace SendspinKit {

struct SendspinEvent {
    bool operator==(const SendspinEvent&) const = default;
};

} // namespace SendspinKit
