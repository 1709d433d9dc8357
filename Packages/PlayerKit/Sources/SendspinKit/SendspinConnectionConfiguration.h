// One connection of this Mac, as a Sendspin player, to a Music Assistant server: where to
// connect, with which token, under which identity, and what it announces. The token is a
// secret, so the one text form of a configuration is the fixed
// "SendspinConnectionConfiguration(token: redacted)"; no field, not even the address, reaches a
// log. A plain value; any thread.
#pragma once

#include "SendspinKit/Messages/SendspinAudioFormat.h"
#include "SendspinKit/Messages/SendspinClientHello.h"
#include "SendspinKit/Messages/SendspinDeviceInfo.h"

#include <QString>
#include <QUrl>

class QDebug;

namespace SendspinKit {

struct SendspinConnectionConfiguration {
    QUrl baseURL; // the Music Assistant server, normally http(s) with host and port
    QString token;
    QString clientID;
    QString name;
    SendspinDeviceInfo deviceInfo;
    SendspinAudioFormat format;    // the one format advertised
    qint64 bufferCapacity = 0;     // bytes
    qint64 requiredLeadTimeMs = 0; // reported in the player state, not the hello
    qint64 minBufferMs = 0;        // reported in the player state, not the hello

    // The WebSocket address of the server's Sendspin endpoint: scheme wss for https and wss
    // (in any case), ws otherwise; one trailing "/" of the path removed, then "/sendspin"
    // appended (percent-escapes kept); the query removed; user, password, host, port and
    // fragment kept. An address that cannot be taken apart or rebuilt comes back unchanged.
    QUrl sendspinURL() const;
    // The client/hello: version 1, role "player@v1", this format only, commands volume and mute.
    SendspinClientHello hello() const;
    // "SendspinConnectionConfiguration(token: redacted)", whatever the fields.
    QString description() const;

    bool operator==(const SendspinConnectionConfiguration&) const = default;
};

// Writes description() and nothing else.
QDebug operator<<(QDebug debug, const SendspinConnectionConfiguration& configuration);

} // namespace SendspinKit
