// The payload of "server/hello": the server's identity and the roles it activated for us.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace MusicAssistantKit {
class MAJSON;
class MADecodePath;
}

namespace SendspinKit {

struct SendspinServerHello {
    QString serverID;
    QString name;
    qint64 version = 0;
    QStringList activeRoles;
    std::optional<QString> connectionReason;

    MusicAssistantKit::MAJSON toJSON() const;
    // Throws MADecodeError.
    static SendspinServerHello fromJSON(const MusicAssistantKit::MAJSON& json,
                       const MusicAssistantKit::MADecodePath& path);

    bool operator==(const SendspinServerHello&) const = default;
};

} // namespace SendspinKit
