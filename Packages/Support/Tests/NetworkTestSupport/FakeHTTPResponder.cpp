#include "NetworkTestSupport/FakeHTTPResponder.h"

#include <QCryptographicHash>
#include <QHostAddress>

namespace NetworkTestSupport {

namespace {

FakeHTTPResponder::Request parseHead(const QByteArray& head)
{
    FakeHTTPResponder::Request request;
    const QList<QByteArray> lines = head.split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    request.path = first.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
    }
    return request;
}

} // namespace

FakeHTTPResponder::FakeHTTPResponder()
{
    server_.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server_, &QTcpServer::newConnection, this, [this] { accept(); });
}

FakeHTTPResponder::~FakeHTTPResponder()
{
    server_.close();
}

QUrl FakeHTTPResponder::baseURL() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()));
}

FakeHTTPResponder::Response FakeHTTPResponder::json(const QByteArray& body, int status)
{
    Response response;
    response.status = status;
    response.headers.append(std::pair<QByteArray, QByteArray>("Content-Type", "application/json"));
    response.body = body;
    return response;
}

FakeHTTPResponder::Response FakeHTTPResponder::notFound()
{
    Response response;
    response.status = 404;
    return response;
}

bool FakeHTTPResponder::stalledResponseFlushed() const
{
    for (const auto& socket : stalled_)
        if (socket && socket->bytesToWrite() == 0)
            return true;
    return false;
}

void FakeHTTPResponder::accept()
{
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        socket->setParent(this);
        QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
        QObject::connect(socket, &QTcpSocket::disconnected, this, [this] { ++closedConnections; });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void FakeHTTPResponder::read(QTcpSocket* socket)
{
    if (upgraded_.contains(socket)) {
        upgradedBytes.append(socket->readAll());
        return;
    }
    // The head is only peeked until the request is complete, so a handed-over connection
    // reaches its new server with the request unread.
    for (;;) {
        const QByteArray pending = socket->peek(socket->bytesAvailable());
        const qsizetype end = pending.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const Request request = parseHead(pending.left(end));
        requests.append(request);
        const Response response = respond ? respond(request) : notFound();
        if (response.handOver) {
            QObject::disconnect(socket, nullptr, this, nullptr);
            QObject::disconnect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            socket->setParent(nullptr);
            response.handOver(socket);
            return;
        }
        socket->read(end + 4);
        if (response.stall)
            return;
        if (response.acceptUpgrade) {
            const QByteArray accept = QCryptographicHash::hash(
                request.headers.value("sec-websocket-key") + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11",
                QCryptographicHash::Sha1).toBase64();
            socket->write("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                          "Sec-WebSocket-Accept: " + accept + "\r\n\r\n");
            upgraded_.append(socket);
            upgradedBytes.append(socket->readAll());
            return;
        }
        answer(socket, response);
        if (response.bodyBytesSent >= 0) {
            stalled_.append(socket);
            return;
        }
    }
}

void FakeHTTPResponder::answer(QTcpSocket* socket, const Response& response)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + " Status\r\n";
    for (const auto& [name, value] : response.headers)
        head += name + ": " + value + "\r\n";
    head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n\r\n";
    socket->write(head);
    socket->write(response.bodyBytesSent >= 0 ? response.body.left(response.bodyBytesSent) : response.body);
}

} // namespace NetworkTestSupport
