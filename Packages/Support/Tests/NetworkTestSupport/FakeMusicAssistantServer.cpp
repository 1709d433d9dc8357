/*
 * Builds the fake server on one FakeHTTPResponder: route serves /info, the command list and
 * images, and hands upgrades on /ws or /sendspin to one of two QWebSocketServer objects, which
 * handshake from the still-unread request. accept keeps each API socket in clients_, greets it,
 * and dispatches text frames: auth goes to authReply or the held list, and other commands go to
 * onRequest or answer. answer logs the request and picks a keyed script, then a plain one, else
 * the unscripted error. Held replies and auths keep QPointer sockets until released, and send,
 * reply, pushEvent, abort and closeCurrent act only on the newest client.
 */
#include "NetworkTestSupport/FakeMusicAssistantServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

namespace NetworkTestSupport {

namespace {

// Malformed text or a non-object gives an empty object, whose lookups yield undefined values and
// empty strings.
QJsonObject parseObject(const QString& text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

// `fields` (an object) with one more member whose value is JSON text as given.
QString withMember(const QJsonObject& fields, const char* name, const QString& valueJSON)
{
    // Drops the closing brace and appends the member as text, so valueJSON goes out unparsed:
    // {"message_id":"7"} with result 42 becomes {"message_id":"7","result":42}.
    QString text = QString::fromUtf8(QJsonDocument(fields).toJson(QJsonDocument::Compact));
    text.chop(1);
    return text + QStringLiteral(",\"%1\":").arg(QString::fromLatin1(name)) + valueJSON + u'}';
}

} // namespace

FakeMusicAssistantServer::FakeMusicAssistantServer()
    : sockets_(QStringLiteral("fake-music-assistant"), QWebSocketServer::NonSecureMode),
      sendspinSockets_(QStringLiteral("fake-sendspin-listener"), QWebSocketServer::NonSecureMode)
{
    // Only requests that the responder's per-path queues don't answer reach route, so queued
    // answers take precedence.
    http_.respond = [this](const FakeHTTPResponder::Request& request) { return route(request); };
    QObject::connect(&sockets_, &QWebSocketServer::newConnection, this, [this] { accept(); });
    QObject::connect(&sendspinSockets_, &QWebSocketServer::newConnection, this, [this] { acceptSendspin(); });
}

FakeMusicAssistantServer::~FakeMusicAssistantServer()
{
    // Client sockets are unparented in accept, so they are deleted here. Disconnecting from this
    // first keeps abort's disconnected signal away from the handlers. The /sendspin sockets,
    // parented to this, follow the same way.
    for (auto& socket : clients_)
        if (socket) {
            socket->disconnect(this);
            socket->abort();
            delete socket;
        }
    for (QWebSocket* socket : findChildren<QWebSocket*>(Qt::FindDirectChildrenOnly)) {
        socket->disconnect(this);
        socket->abort();
        delete socket;
    }
}

QUrl FakeMusicAssistantServer::baseURL() const
{
    return http_.baseURL();
}

QString FakeMusicAssistantServer::serverInfoFrame(const QString& serverID, qint64 schema, qint64 minSupported)
{
    // Values are substituted as text: serverInfoFrame("x", 65, 28) gives server_id x,
    // schema_version 65, min_supported_schema_version 28 and a fixed server_version.
    return QStringLiteral(R"({"server_id":"%1","server_version":"2.5.0","schema_version":%2,"min_supported_schema_version":%3})")
        .arg(serverID)
        .arg(schema)
        .arg(minSupported);
}

FakeHTTPResponder::Response FakeMusicAssistantServer::route(const FakeHTTPResponder::Request& request)
{
    // The query is cut off and the Upgrade header compared in lower case; a plain request to /ws
    // falls through to 404.
    const QByteArray path = request.path.split('?').constFirst();
    if (path == "/ws" && request.headers.value("upgrade").toLower() == "websocket") {
        FakeHTTPResponder::Response response;
        response.handOver = [this](QTcpSocket* socket) {
            // Reparented so the socket outlives the responder's release; handleConnection then
            // does the WebSocket handshake from the request still buffered.
            socket->setParent(this);
            sockets_.handleConnection(socket);
        };
        return response;
    }
    if (path == "/sendspin" && request.headers.value("upgrade").toLower() == "websocket") {
        FakeHTTPResponder::Response response;
        response.handOver = [this](QTcpSocket* socket) {
            socket->setParent(this);
            // A held opening is parked as a raw TCP socket, before any handshake, until
            // releaseSendspinOpenings.
            if (holdSendspinOpenings)
                heldSendspinOpenings_.append(socket);
            else
                sendspinSockets_.handleConnection(socket);
        };
        return response;
    }
    if (path == "/info" && info)
        return FakeHTTPResponder::json(*info);
    if (path == "/api-docs/commands.json" && commandList)
        return FakeHTTPResponder::json(*commandList);
    const QByteArray proxy = "/imageproxy/";
    if (path.startsWith(proxy)) {
        // The id is percent-decoded, so "/imageproxy/a%20b" looks up "a b"; unknown ids fall
        // through to 404.
        const QString id = QUrl::fromPercentEncoding(path.mid(proxy.size()));
        if (auto image = images.constFind(id); image != images.cend()) {
            FakeHTTPResponder::Response response;
            response.headers.append(std::pair<QByteArray, QByteArray>("Content-Type", "image/png"));
            response.body = *image;
            return response;
        }
    }
    return FakeHTTPResponder::notFound();
}

int FakeMusicAssistantServer::heldSendspinOpenings() const
{
    int held = 0;
    for (const auto& socket : heldSendspinOpenings_)
        if (socket && socket->state() == QAbstractSocket::ConnectedState)
            ++held;
    return held;
}

void FakeMusicAssistantServer::releaseSendspinOpenings()
{
    // The list is emptied whatever the outcome, so sockets no longer connected are dropped for
    // good.
    for (const auto& socket : std::exchange(heldSendspinOpenings_, {}))
        if (socket && socket->state() == QAbstractSocket::ConnectedState)
            sendspinSockets_.handleConnection(socket);
}

QStringList FakeMusicAssistantServer::commands() const
{
    QStringList result;
    // Includes auth frames; frames that aren't JSON objects or lack a string command are skipped.
    for (const QString& frame : received)
        if (const QJsonValue command = parseObject(frame).value(u"command"); command.isString())
            result.append(command.toString());
    return result;
}

void FakeMusicAssistantServer::accept()
{
    while (QWebSocket* socket = sockets_.nextPendingConnection()) {
        ++connections;
        socket->setParent(nullptr);
        clients_.append(socket);
        // Handlers capture a QPointer, so held replies later see null for a deleted socket and
        // sendOn skips it.
        QPointer<QWebSocket> guarded(socket);
        QObject::connect(socket, &QWebSocket::textMessageReceived, this, [this, guarded](const QString& text) {
            received.append(text);
            const QJsonObject frame = parseObject(text);
            const QString id = frame.value(u"message_id").toString();
            const QString command = frame.value(u"command").toString();
            if (command == u"auth") {
                // Auth is settled before onRequest or scripts and is never logged in requests.
                if (holdAuth)
                    heldAuth_.append({guarded, id});
                else if (authReply)
                    sendOn(guarded, authReply->arg(id));
                return;
            }
            // Frames without a command are kept in received but not answered.
            if (command.isEmpty())
                return;
            if (onRequest) {
                onRequest(id, command, frame);
                return;
            }
            answer(guarded, id, command, frame);
        });
        QObject::connect(socket, &QWebSocket::disconnected, this, [this, socket] {
            closeCodes.append(int(socket->closeCode()));
        });
        // The greeting goes out right after acceptance, before the client sends anything.
        if (greeting)
            socket->sendTextMessage(*greeting);
    }
}

void FakeMusicAssistantServer::acceptSendspin()
{
    while (QWebSocket* socket = sendspinSockets_.nextPendingConnection()) {
        // Owned by the server: gone with it, or when the client closes.
        socket->setParent(this);
        QObject::connect(socket, &QWebSocket::textMessageReceived, this,
                         [this](const QString& text) { sendspinReceived.append(text); });
        QObject::connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
    }
}

bool FakeMusicAssistantServer::hasLiveSocket() const
{
    // Only the newest client counts; an older socket still open doesn't make this true.
    return !clients_.isEmpty() && clients_.last() && clients_.last()->state() == QAbstractSocket::ConnectedState;
}

void FakeMusicAssistantServer::send(const QString& text)
{
    if (!clients_.isEmpty() && clients_.last())
        clients_.last()->sendTextMessage(text);
}

void FakeMusicAssistantServer::reply(const QString& id, const QString& resultJSON, bool partial)
{
    QJsonObject fields{{QStringLiteral("message_id"), id}};
    // reply("3", "[1]", true) sends {"message_id":"3","partial":true,"result":[1]}.
    if (partial)
        fields.insert(QStringLiteral("partial"), true);
    send(withMember(fields, "result", resultJSON));
}

void FakeMusicAssistantServer::replyError(const QString& id, qint64 code, const QString& details)
{
    send(QStringLiteral(R"({"message_id":"%1","error_code":%2,"details":"%3"})").arg(id).arg(code).arg(details));
}

void FakeMusicAssistantServer::pushEvent(const QString& name, const QString& objectID, const QString& dataJSON)
{
    QJsonObject fields{{QStringLiteral("event"), name}, {QStringLiteral("object_id"), objectID}};
    send(withMember(fields, "data", dataJSON));
}

void FakeMusicAssistantServer::abort()
{
    if (!clients_.isEmpty() && clients_.last())
        clients_.last()->abort();
}

void FakeMusicAssistantServer::sendOn(QWebSocket* socket, const QString& text)
{
    if (socket)
        socket->sendTextMessage(text);
}

int FakeMusicAssistantServer::releaseAuth()
{
    // Auths whose socket is gone, or all of them while authReply is empty, are dropped uncounted.
    const auto held = std::exchange(heldAuth_, {});
    int sent = 0;
    for (const auto& [socket, id] : held) {
        if (!socket || !authReply)
            continue;
        sendOn(socket, authReply->arg(id));
        ++sent;
    }
    return sent;
}

void FakeMusicAssistantServer::script(const QString& command, Script script)
{
    scripts_.insert(command, std::move(script));
}

void FakeMusicAssistantServer::script(const QString& command, const QString& key, const QString& value, Script script)
{
    // scriptKeys_ keeps each command-and-key pair once, in order of first registration, which is
    // the order answer tries them.
    keyedScripts_.insert(command + u'\n' + key + u'\n' + value, std::move(script));
    const QString scriptKey = command + u'\n' + key;
    if (!scriptKeys_.contains(scriptKey))
        scriptKeys_.append(scriptKey);
}

QList<FakeMusicAssistantServer::LoggedRequest> FakeMusicAssistantServer::requestsOf(const QString& command) const
{
    QList<LoggedRequest> result;
    for (const LoggedRequest& request : requests)
        if (request.command == command)
            result.append(request);
    return result;
}

int FakeMusicAssistantServer::releaseHeld(const QString& command)
{
    int sent = 0;
    // index advances only past kept entries; takeAt shifts the next entry into the same index.
    // Replies whose socket is gone are removed uncounted.
    for (qsizetype index = 0; index < held_.size();) {
        if (!command.isEmpty() && held_[index].command != command) {
            ++index;
            continue;
        }
        const HeldReply reply = held_.takeAt(index);
        if (!reply.socket)
            continue;
        QJsonObject fields{{QStringLiteral("message_id"), reply.id}};
        sendOn(reply.socket, withMember(fields, "result", reply.resultJSON));
        ++sent;
    }
    return sent;
}

int FakeMusicAssistantServer::heldCount(const QString& command) const
{
    int count = 0;
    for (const HeldReply& reply : held_)
        if (command.isEmpty() || reply.command == command)
            ++count;
    return count;
}

void FakeMusicAssistantServer::answer(QWebSocket* socket, const QString& id, const QString& command,
                                      const QJsonObject& frame)
{
    const QJsonObject args = frame.value(u"args").toObject();
    // Logged before a script is chosen, so unscripted and silent requests appear in requests too.
    requests.append({command, MusicAssistantKit::MAJSON::parse(QJsonDocument(args).toJson(QJsonDocument::Compact))});
    std::optional<Script> chosen;
    for (const QString& scriptKey : scriptKeys_) {
        const QStringList parts = scriptKey.split(u'\n');
        if (parts[0] != command)
            continue;
        const QJsonValue value = args.value(parts[1]);
        // Non-string values become compact JSON by wrapping in an array and stripping the
        // brackets, so the number 5 and the string "5" both match value "5".
        const QString text = value.isString() ? value.toString()
                                              : QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
        if (auto found = keyedScripts_.constFind(scriptKey + u'\n' + text); found != keyedScripts_.cend()) {
            chosen = *found;
            break;
        }
    }
    // A keyed script wins over the plain one, and among keys the first registered match is used.
    if (!chosen)
        if (auto found = scripts_.constFind(command); found != scripts_.cend())
            chosen = *found;
    if (!chosen) {
        unscripted.append(command);
        sendOn(socket, QStringLiteral(R"({"message_id":"%1","error_code":%2,"details":"unscripted %3"})")
                           .arg(id)
                           .arg(unscriptedCode)
                           .arg(command));
        return;
    }
    switch (chosen->kind) {
    case Script::Kind::result: {
        QJsonObject fields{{QStringLiteral("message_id"), id}};
        sendOn(socket, withMember(fields, "result", chosen->resultJSON));
        break;
    }
    case Script::Kind::error:
        sendOn(socket, QStringLiteral(R"({"message_id":"%1","error_code":%2,"details":"%3"})")
                           .arg(id)
                           .arg(chosen->code)
                           .arg(chosen->details));
        break;
    case Script::Kind::held:
        // The socket, id and result are kept so releaseHeld can send the reply later, in arrival
        // order.
        held_.append({socket, id, command, chosen->resultJSON});
        break;
    case Script::Kind::silence:
        break;
    }
}

void FakeMusicAssistantServer::closeCurrent(int code)
{
    if (!clients_.isEmpty() && clients_.last())
        clients_.last()->close(QWebSocketProtocol::CloseCode(code));
}

} // namespace NetworkTestSupport
