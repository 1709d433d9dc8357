// The payload of "client/hello": who this player is and what its player role accepts.
#pragma once

#include "SendspinKit/Messages/SendspinDeviceInfo.h"
#include "SendspinKit/Messages/SendspinPlayerSupport.h"

#include <QStringList>

namespace SendspinKit {

struct SendspinClientHello {
    QString clientID;
    QString name;
    qint64 version = 0;
    QStringList supportedRoles;
    SendspinDeviceInfo deviceInfo;
    SendspinPlayerSupport playerSupport;

    SendspinClientHello() = default;
    // Version 1 in the one role "player@v1".
    SendspinClientHello(QString clientID, QString name, SendspinDeviceInfo deviceInfo,
                        SendspinPlayerSupport playerSupport);
    // Memberwise.
    SendspinClientHello(QString clientID, QString name, qint64 version, QStringList supportedRoles,
                        SendspinDeviceInfo deviceInfo, SendspinPlayerSupport playerSupport);

    MusicAssistantKit::MAJSON toJSON() const;
    // Throws MADecodeError.
    static SendspinClientHello fromJSON(const MusicAssistantKit::MAJSON& json,
                                        const MusicAssistantKit::MADecodePath& path);

    bool operator==(const SendspinClientHello&) const = default;
};

} // namespace SendspinKit
