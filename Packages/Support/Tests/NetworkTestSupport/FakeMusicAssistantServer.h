// A scripted Music Assistant server on 127.0.0.1, on one port as a real server: "/ws" takes the
// API socket, "/info" answers `info`, "/api-docs/commands.json" the `commandList` and
// "/imageproxy/<id>" the `images`; anything else is 404.
//
// The socket greets each client with a first frame (server info, something else, or nothing),
// answers "auth" as told, hands every other request to a script, pushes events, closes with a
// chosen code, and records every frame and close code it receives.
#pragma once

#include "NetworkTestSupport/FakeHTTPResponder.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QWebSocket>
#include <QWebSocketServer>

#include <functional>
#include <optional>

namespace NetworkTestSupport {

class FakeMusicAssistantServer : public QObject {
public:
    FakeMusicAssistantServer();
    ~FakeMusicAssistantServer() override;

    // The one base address of every endpoint.
    QUrl baseURL() const;

    static QString serverInfoFrame(const QString& serverID = QStringLiteral("abc"), qint64 schema = 65,
                                   qint64 minSupported = 28);

    // HTTP script. "/info": `info` as JSON, 404 when empty.
    std::optional<QByteArray> info = serverInfoFrame().toUtf8();
    // "/api-docs/commands.json": the list as JSON, 404 when empty.
    std::optional<QByteArray> commandList;
    // "/imageproxy/<id>" (any query): the image's bytes as "image/png"; unknown ids 404.
    QHash<QString, QByteArray> images;
    // Every HTTP request, socket upgrades included, in order.
    const QList<FakeHTTPResponder::Request>& httpRequests() const { return http_.requests; }

    // Socket script. `greeting` empty: the server says nothing first.
    std::optional<QString> greeting = serverInfoFrame();
    // The reply frame to "auth" (its message id substituted for %1); empty: no answer.
    std::optional<QString> authReply = QStringLiteral(R"({"message_id":"%1","result":{"authenticated":true}})");
    // Called for each request other than "auth" with its message id, command and frame.
    std::function<void(const QString& id, const QString& command, const QJsonObject& frame)> onRequest;

    // What came in on the socket.
    QStringList received;       // every text frame, in order, over all sockets
    QList<int> closeCodes;      // the close code of each client that closed
    int connections = 0;        // sockets accepted
    QStringList commands() const;

    // Acting on the newest socket. `resultJSON` is the result's JSON text.
    void send(const QString& text);
    void reply(const QString& id, const QString& resultJSON, bool partial = false);
    void replyError(const QString& id, qint64 code, const QString& details = QStringLiteral("details"));
    void pushEvent(const QString& name);
    void closeCurrent(int code = 1000);
    bool hasLiveSocket() const;

private:
    FakeHTTPResponder::Response route(const FakeHTTPResponder::Request& request);
    void accept();

    FakeHTTPResponder http_;
    QWebSocketServer sockets_;
    QList<QPointer<QWebSocket>> clients_;
};

} // namespace NetworkTestSupport
