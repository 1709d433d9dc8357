#include "NetworkTestSupport/FakeMusicAssistantServer.h"

#include <QJsonDocument>
#include <QJsonValue>

namespace NetworkTestSupport {

namespace {

QJsonObject parseObject(const QString& text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

// `fields` (an object) with one more member whose value is JSON text as given.
QString withMember(const QJsonObject& fields, const char* name, const QString& valueJSON)
{
    QString text = QString::fromUtf8(QJsonDocument(fields).toJson(QJsonDocument::Compact));
    text.chop(1);
    return text + QStringLiteral(",\"%1\":").arg(QString::fromLatin1(name)) + valueJSON + u'}';
}

} // namespace

FakeMusicAssistantServer::FakeMusicAssistantServer()
    : sockets_(QStringLiteral("fake-music-assistant"), QWebSocketServer::NonSecureMode)
{
    http_.respond = [this](const FakeHTTPResponder::Request& request) { return route(request); };
    QObject::connect(&sockets_, &QWebSocketServer::newConnection, this, [this] { accept(); });
}

FakeMusicAssistantServer::~FakeMusicAssistantServer()
{
    for (auto& socket : clients_)
        if (socket) {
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
    return QStringLiteral(R"({"server_id":"%1","server_version":"2.5.0","schema_version":%2,"min_supported_schema_version":%3})")
        .arg(serverID)
        .arg(schema)
        .arg(minSupported);
}

FakeHTTPResponder::Response FakeMusicAssistantServer::route(const FakeHTTPResponder::Request& request)
{
    const QByteArray path = request.path.split('?').constFirst();
    if (path == "/ws" && request.headers.value("upgrade").toLower() == "websocket") {
        FakeHTTPResponder::Response response;
        response.handOver = [this](QTcpSocket* socket) {
            socket->setParent(this);
            sockets_.handleConnection(socket);
        };
        return response;
    }
    if (path == "/info" && info)
        return FakeHTTPResponder::json(*info);
    if (path == "/api-docs/commands.json" && commandList)
        return FakeHTTPResponder::json(*commandList);
    const QByteArray proxy = "/imageproxy/";
    if (path.startsWith(proxy)) {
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

QStringList FakeMusicAssistantServer::commands() const
{
    QStringList result;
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
        QObject::connect(socket, &QWebSocket::textMessageReceived, this, [this](const QString& text) {
            received.append(text);
            const QJsonObject frame = parseObject(text);
            const QString id = frame.value(u"message_id").toString();
            const QString command = frame.value(u"command").toString();
            if (command == u"auth") {
                if (authReply)
                    send(authReply->arg(id));
            } else if (onRequest) {
                onRequest(id, command, frame);
            }
        });
        QObject::connect(socket, &QWebSocket::disconnected, this, [this, socket] {
            closeCodes.append(int(socket->closeCode()));
        });
        if (greeting)
            socket->sendTextMessage(*greeting);
    }
}

bool FakeMusicAssistantServer::hasLiveSocket() const
{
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
    if (partial)
        fields.insert(QStringLiteral("partial"), true);
    send(withMember(fields, "result", resultJSON));
}

void FakeMusicAssistantServer::replyError(const QString& id, qint64 code, const QString& details)
{
    send(QStringLiteral(R"({"message_id":"%1","error_code":%2,"details":"%3"})").arg(id).arg(code).arg(details));
}

void FakeMusicAssistantServer::pushEvent(const QString& name)
{
    send(QStringLiteral(R"({"event":"%1","object_id":"p1","data":null})").arg(name));
}

void FakeMusicAssistantServer::closeCurrent(int code)
{
    if (!clients_.isEmpty() && clients_.last())
        clients_.last()->close(QWebSocketProtocol::CloseCode(code));
}

} // namespace NetworkTestSupport
