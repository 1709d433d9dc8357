/*
 * Runs a scripted Music Assistant WebSocket endpoint on a loopback port for the client's tests.
 * accept counts and keeps each new socket, records every text frame, answers "auth" from
 * authReply, hands every other request to onRequest, logs close codes, and sends the greeting.
 * send, reply, replyError, pushEvent and closeCurrent act only on the newest socket and do nothing
 * once it is gone.
 */
#include "Harness/FakeMusicAssistantServer.h"

#include <QHostAddress>

using MusicAssistantKit::MAJSON;

namespace Harness {

FakeMusicAssistantServer::FakeMusicAssistantServer()
    : server_(QStringLiteral("fake-music-assistant"), QWebSocketServer::NonSecureMode)
{
    // Port 0 lets the OS pick a free port, read back by baseURL.
    server_.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server_, &QWebSocketServer::newConnection, this, [this] { accept(); });
}

FakeMusicAssistantServer::~FakeMusicAssistantServer()
{
    for (auto& socket : sockets_)
        if (socket) {
            // Disconnecting from this first keeps the abort from running the disconnected handler,
            // which would append to closeCodes during destruction.
            socket->disconnect(this);
            socket->abort();
            delete socket;
        }
}

QUrl FakeMusicAssistantServer::baseURL() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()));
}

QString FakeMusicAssistantServer::serverInfoFrame(const QString& serverID, qint64 schema, qint64 minSupported)
{
    // With the defaults this gives
    // {"server_id":"abc","server_version":"2.5.0","schema_version":65,"min_supported_schema_version":28};
    // serverID goes in as is.
    return QStringLiteral(R"({"server_id":"%1","server_version":"2.5.0","schema_version":%2,"min_supported_schema_version":%3})")
        .arg(serverID)
        .arg(schema)
        .arg(minSupported);
}

QStringList FakeMusicAssistantServer::commands() const
{
    QStringList result;
    for (const QString& frame : received)
        if (auto command = MAJSON::parse(frame)[u"command"]; command && command->stringValue())
            result.append(*command->stringValue());
    return result;
}

void FakeMusicAssistantServer::accept()
{
    while (QWebSocket* socket = server_.nextPendingConnection()) {
        ++connections;
        // With no parent, each socket lives in sockets_ until the destructor deletes it.
        socket->setParent(nullptr);
        sockets_.append(socket);
        QObject::connect(socket, &QWebSocket::textMessageReceived, this, [this](const QString& text) {
            // The text is recorded before parsing, so frames that fail to parse still appear in
            // received.
            received.append(text);
            MAJSON frame;
            try {
                frame = MAJSON::parse(text);
            } catch (...) {
                return;
            }
            // A missing or non-string message_id or command becomes an empty string, so a frame
            // with no command still reaches onRequest with command "".
            const QString id = frame[u"message_id"].value_or(MAJSON()).stringValue().value_or(QString());
            const QString command = frame[u"command"].value_or(MAJSON()).stringValue().value_or(QString());
            if (command == u"auth") {
                if (authReply)
                    send(authReply->arg(id));
            } else if (onRequest) {
                onRequest(id, command, frame);
            }
        });
        QObject::connect(socket, &QWebSocket::disconnected, this, [this, socket] {
            // The close code is read in the disconnected handler, so one entry is added for each
            // socket that closes.
            closeCodes.append(int(socket->closeCode()));
        });
        // The greeting goes out right after accepting, before the client has sent anything.
        if (greeting)
            socket->sendTextMessage(*greeting);
    }
}

bool FakeMusicAssistantServer::hasLiveSocket() const
{
    // Only the newest socket counts; older connections are ignored even if still open.
    return !sockets_.isEmpty() && sockets_.last() && sockets_.last()->state() == QAbstractSocket::ConnectedState;
}

void FakeMusicAssistantServer::send(const QString& text)
{
    if (!sockets_.isEmpty() && sockets_.last())
        sockets_.last()->sendTextMessage(text);
}

void FakeMusicAssistantServer::reply(const QString& id, const MAJSON& result, bool partial)
{
    // A partial reply carries "partial":true alongside the message id and result.
    if (partial)
        send(MAJSON::object({{QStringLiteral("message_id"), MAJSON(id)}, {QStringLiteral("partial"), MAJSON(true)},
                             {QStringLiteral("result"), result}})
                 .encodedString());
    else
        send(MAJSON::object({{QStringLiteral("message_id"), MAJSON(id)}, {QStringLiteral("result"), result}})
                 .encodedString());
}

void FakeMusicAssistantServer::replyError(const QString& id, qint64 code, const QString& details)
{
    send(QStringLiteral(R"({"message_id":"%1","error_code":%2,"details":"%3"})").arg(id).arg(code).arg(details));
}

void FakeMusicAssistantServer::pushEvent(const QString& name)
{
    // Every event carries object_id "p1" and null data; only the event name varies.
    send(QStringLiteral(R"({"event":"%1","object_id":"p1","data":null})").arg(name));
}

void FakeMusicAssistantServer::closeCurrent(int code)
{
    if (!sockets_.isEmpty() && sockets_.last())
        sockets_.last()->close(QWebSocketProtocol::CloseCode(code));
}

} // namespace Harness
