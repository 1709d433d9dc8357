// One connection of this Mac, as a Sendspin player, to a Music Assistant server: where to
// connect, with which token, under which identity, and what it announces. The token is a
// secret, so the one text form of a configuration is the fixed
// "SendspinConnectionConfiguration(token: redacted)"; no field, not even the address, reaches a
// log. A value; any thread, except that currentEndpoint is called where the session runs.
//
// The Sendspin socket sends the token before it learns who answers, so a session asks
// currentEndpoint before every connection attempt: the owner answers only while the server
// that should get the token is known to be the one that answers at the address.
#pragma once

#include "SendspinKit/Messages/SendspinAudioFormat.h"
#include "SendspinKit/Messages/SendspinClientHello.h"
#include "SendspinKit/Messages/SendspinDeviceInfo.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QDebug;

namespace SendspinKit {

struct SendspinConnectionConfiguration {
    // Where one connection attempt goes, and the token it sends.
    struct Endpoint {
        QUrl baseURL;
        QString token;
    };

    QUrl baseURL; // the Music Assistant server, normally http(s) with host and port
    QString token;
    QString clientID;
    QString name;
    SendspinDeviceInfo deviceInfo;
    SendspinAudioFormat format;    // the one format advertised
    qint64 bufferCapacity = 0;     // bytes
    qint64 requiredLeadTimeMs = 0; // reported in the player state, not the hello
    qint64 minBufferMs = 0;        // reported in the player state, not the hello
    // Asked before every connection attempt: the endpoint to use now (it becomes baseURL and
    // token), or none while no server is known to answer for the token, and then the attempt
    // is not made and nothing is sent. Empty: baseURL and token as they are, every time.
    std::function<std::optional<Endpoint>()> currentEndpoint = nullptr;

    // The WebSocket address of the server's Sendspin endpoint: scheme wss for https and wss
    // (in any case), ws otherwise; one trailing "/" of the path removed, then "/sendspin"
    // appended (percent-escapes kept); the query removed; user, password, host, port and
    // fragment kept. An address that cannot be taken apart or rebuilt comes back unchanged.
    QUrl sendspinURL() const;
    // The client/hello: version 1, role "player@v1", this format only, commands volume and mute.
    SendspinClientHello hello() const;
    // "SendspinConnectionConfiguration(token: redacted)", whatever the fields.
    QString description() const;

    // The endpoint for the next attempt: currentEndpoint's answer, or baseURL and token.
    std::optional<Endpoint> endpointNow() const;

    // Field by field; of currentEndpoint, a function, only whether there is one.
    bool operator==(const SendspinConnectionConfiguration& other) const;
};

// Writes description() and nothing else.
QDebug operator<<(QDebug debug, const SendspinConnectionConfiguration& configuration);

} // namespace SendspinKit
