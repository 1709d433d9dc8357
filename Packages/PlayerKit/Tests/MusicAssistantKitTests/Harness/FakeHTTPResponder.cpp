/*
 * Serves HTTP/1.1 on a loopback port the OS picks, for the transports' tests. The constructor
 * listens and routes new connections to accept, which parents each socket to the responder and
 * sends its readyRead to read. read buffers bytes per socket, cuts out each complete request head,
 * records its path and lower-cased headers, then writes the scripted answer. A socket that gets a
 * 101 upgrade leaves HTTP handling for good, and all its later bytes go raw into upgradedBytes.
 */
#include "Harness/FakeHTTPResponder.h"

#include <QCryptographicHash>
#include <QHostAddress>

namespace Harness {

FakeHTTPResponder::FakeHTTPResponder()
{
    // Port 0 lets the OS choose a free port; baseURL and port read it back.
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

void FakeHTTPResponder::accept()
{
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        // Parenting to the responder frees sockets still open when it is destroyed; deleteLater
        // frees disconnected ones sooner.
        socket->setParent(this);
        QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void FakeHTTPResponder::read(QTcpSocket* socket)
{
    if (upgraded_.contains(socket)) {
        upgradedBytes.append(socket->readAll());
        return;
    }
    QByteArray& buffer = buffers_[socket];
    buffer.append(socket->readAll());
    // Loops so several requests arriving in one read are each answered; a head without its blank
    // line waits for the next read.
    for (;;) {
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        // Splitting on '\n' leaves '\r' on each line, which trimmed drops; "GET /a?b HTTP/1.1"
        // gives path "/a?b".
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        buffer.remove(0, end + 4);
        Request request;
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.path = first.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
        }
        requests.append(request);
        const Response response = respond ? respond(request) : Response{404, {}, {}, false, false};
        // A stalled request also leaves any later requests in the buffer unparsed until more bytes
        // arrive.
        if (response.stall)
            return;
        if (response.acceptUpgrade) {
            // Per RFC 6455, the accept value is the base64 SHA-1 of the client's key joined with
            // the fixed GUID.
            const QByteArray accept = QCryptographicHash::hash(
                request.headers.value("sec-websocket-key") + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11",
                QCryptographicHash::Sha1).toBase64();
            socket->write("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                          "Sec-WebSocket-Accept: " + accept + "\r\n\r\n");
            upgraded_.append(socket);
            // Bytes after the head in the same read are already WebSocket frames, so they move to
            // upgradedBytes.
            upgradedBytes.append(buffer);
            buffer.clear();
            return;
        }
        QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + " Status\r\n";
        for (const auto& [name, value] : response.headers)
            head += name + ": " + value + "\r\n";
        // Content-Length is always sent, so the client can find the end of the body without the
        // connection closing.
        head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n\r\n";
        socket->write(head);
        socket->write(response.body);
    }
}

} // namespace Harness
