// This Mac's stable identity as a Sendspin player: a client id kept in the user defaults
// across launches, and a display name made from the computer's name on every load.
#pragma once

#include <QString>

namespace Support {
class Defaults;
}

namespace SendspinKit {

struct SendspinIdentity {
    // The user-defaults key of the client id.
    static inline const QString clientIDKey = QStringLiteral("sendspin.clientID");

    QString clientID;
    QString name;

    // The stored id when it is a non-empty string; otherwise "tavlen-" and a new lower-case
    // UUID (43 characters), stored at once. The name is "Tavlen (" + hostName + ")", never
    // stored. Never fails; writes the store at most once.
    static SendspinIdentity load(Support::Defaults& defaults, const QString& hostName);

    bool operator==(const SendspinIdentity&) const = default;
};

} // namespace SendspinKit
