// One server text frame, read: the seven server messages this client understands, or Ignored
// with the type string of any other message. The type is read from the whole frame first and the
// payload afterwards; every failure is SendspinError malformed, with "unknown" when no type
// string can be read and with the received type when its payload is bad. Pure; any thread.
#pragma once

#include "SendspinKit/Messages/SendspinGroupUpdate.h"
#include "SendspinKit/Messages/SendspinServerCommand.h"
#include "SendspinKit/Messages/SendspinServerHello.h"
#include "SendspinKit/Messages/SendspinServerTime.h"
#include "SendspinKit/Messages/SendspinStreamClear.h"
#include "SendspinKit/Messages/SendspinStreamEnd.h"
#include "SendspinKit/Messages/SendspinStreamStart.h"

#include <variant>

namespace SendspinKit {

struct SendspinIncoming {
    // A message of a type this client does not understand; its payload was not looked at.
    struct Ignored {
        QString type; // as received, unchanged

        bool operator==(const Ignored&) const = default;
    };

    using Message = std::variant<SendspinServerHello, SendspinServerTime, SendspinStreamStart,
                                 SendspinStreamClear, SendspinStreamEnd, SendspinGroupUpdate,
                                 SendspinServerCommand, Ignored>;

    Message message;

    // Throws SendspinError (malformed) and nothing else.
    static SendspinIncoming decode(const QString& text);

    bool operator==(const SendspinIncoming&) const = default;
};

} // namespace SendspinKit
