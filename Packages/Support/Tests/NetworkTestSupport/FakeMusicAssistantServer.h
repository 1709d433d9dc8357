// A scripted Music Assistant server on 127.0.0.1, on one port as a real server: "/ws" takes the
// API socket, "/info" answers `info`, "/api-docs/commands.json" the `commandList` and
// "/imageproxy/<id>" the `images`; "/sendspin" takes a Sendspin socket that only listens (each
// text frame lands in `sendspinReceived`, the token a Sendspin client sends first among them);
// anything else is 404.
//
// The socket greets each client with a first frame (server info, something else, or nothing),
// answers "auth" as told (or holds it until released), answers every other request by its
// command script (a result, an error, a reply held until released, or silence; optionally keyed
// by one argument's value), pushes events, closes with a chosen code or drops the socket without
// a close frame, and records every frame, request and close code it receives. A request without
// a script gets the error `unscriptedCode` and is listed in `unscripted`, so a test can assert
// that nothing unexpected was sent. A test that sets `onRequest` answers the requests itself.
#pragma once

#include "NetworkTestSupport/FakeHTTPResponder.h"

#include "MusicAssistantKit/MAJSON.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTcpSocket>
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
    // When set: called for each request other than "auth" with its message id, command and
    // frame, instead of the command scripts.
    std::function<void(const QString& id, const QString& command, const QJsonObject& frame)> onRequest;
    // "auth" requests are held (not answered) until releaseAuth().
    bool holdAuth = false;
    // Answers the held "auth" requests with `authReply`, each on its own socket; returns how many.
    int releaseAuth();
    int heldAuthCount() const { return int(heldAuth_.size()); }

    // How the server answers one command.
    struct Script {
        enum class Kind { result, error, held, silence };
        Kind kind = Kind::result;
        QString resultJSON = QStringLiteral("null");
        qint64 code = 0;
        QString details;

        static Script result(QString json) { return {Kind::result, std::move(json), 0, {}}; }
        static Script error(qint64 code, QString details = QStringLiteral("details"))
        {
            return {Kind::error, QStringLiteral("null"), code, std::move(details)};
        }
        // The result is sent only by releaseHeld().
        static Script held(QString json) { return {Kind::held, std::move(json), 0, {}}; }
        static Script silence() { return {Kind::silence, {}, 0, {}}; }
    };
    // The error code and details of the reply to a request without a script.
    static constexpr qint64 unscriptedCode = 999;

    // Answers every later request of `command` by `script` (replacing an earlier one).
    void script(const QString& command, Script script);
    // The same, only for requests whose argument `key` has the text `value` (preferred over the
    // command's plain script).
    void script(const QString& command, const QString& key, const QString& value, Script script);
    // Sends the held replies of `command` (all commands when empty), in arrival order, each on
    // its own socket; returns how many.
    int releaseHeld(const QString& command = {});
    int heldCount(const QString& command = {}) const;

    // Every request other than "auth", in arrival order, over all sockets.
    struct LoggedRequest {
        QString command;
        MusicAssistantKit::MAJSON args;
    };
    QList<LoggedRequest> requests;
    // The requests of one command, in arrival order.
    QList<LoggedRequest> requestsOf(const QString& command) const;
    // Commands that found no script.
    QStringList unscripted;

    // What came in on "/sendspin": every text frame, in order, over all its sockets.
    QStringList sendspinReceived;
    // While on, a "/sendspin" socket's opening handshake waits unanswered (a slow opening), until
    // releaseSendspinOpenings() answers the ones whose client is still there.
    bool holdSendspinOpenings = false;
    int heldSendspinOpenings() const;
    void releaseSendspinOpenings();

    // What came in on the socket.
    QStringList received;       // every text frame, in order, over all sockets
    QList<int> closeCodes;      // the close code of each client that closed
    int connections = 0;        // sockets accepted
    QStringList commands() const;

    // Acting on the newest socket. `resultJSON` is the result's JSON text.
    void send(const QString& text);
    void reply(const QString& id, const QString& resultJSON, bool partial = false);
    void replyError(const QString& id, qint64 code, const QString& details = QStringLiteral("details"));
    // An event with the given object id and data (JSON text).
    void pushEvent(const QString& name, const QString& objectID = QStringLiteral("p1"),
                   const QString& dataJSON = QStringLiteral("null"));
    void closeCurrent(int code = 1000);
    // Drops the newest socket without a close frame, as a lost connection.
    void abort();
    bool hasLiveSocket() const;

    // The HTTP side, to queue scripted answers per path (held, stalled, other status).
    FakeHTTPResponder& http() { return http_; }

private:
    struct HeldReply {
        QPointer<QWebSocket> socket;
        QString id;
        QString command;
        QString resultJSON;
    };

    FakeHTTPResponder::Response route(const FakeHTTPResponder::Request& request);
    void accept();
    void acceptSendspin();
    void answer(QWebSocket* socket, const QString& id, const QString& command, const QJsonObject& frame);
    static void sendOn(QWebSocket* socket, const QString& text);

    FakeHTTPResponder http_;
    QWebSocketServer sockets_;
    QWebSocketServer sendspinSockets_;
    QList<QPointer<QWebSocket>> clients_;
    QHash<QString, Script> scripts_;
    QHash<QString, Script> keyedScripts_; // "<command>\n<key>\n<value>"
    QStringList scriptKeys_;              // the keys of keyedScripts_ per command: "<command>\n<key>"
    QList<HeldReply> held_;
    QList<std::pair<QPointer<QWebSocket>, QString>> heldAuth_;
    QList<QPointer<QTcpSocket>> heldSendspinOpenings_;
};

} // namespace NetworkTestSupport
