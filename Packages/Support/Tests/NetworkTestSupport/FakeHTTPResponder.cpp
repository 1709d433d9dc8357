/*
 * Serves scripted HTTP/1.1 answers on a loopback port. accept wires each new socket to read. read
 * waits until a full head and its Content-Length body are buffered, records the request, then
 * takes a response from the path's queue or from respond (404 by default). It then hands the
 * socket away, stalls, holds it, answers a WebSocket upgrade, or writes the answer through answer.
 * Held answers wait in held_ for releaseHeld, and sockets whose answer stopped partway stay in
 * stalled_ for stalledResponseFlushed.
 */
#include "NetworkTestSupport/FakeHTTPResponder.h"

#include <QCryptographicHash>
#include <QHostAddress>

#include <algorithm>
#include <utility>

namespace NetworkTestSupport {

namespace {

// Splitting on LF leaves a CR on each line, which trimmed() removes. Missing method or path parts
// become empty. A line without a colon, or with one at position 0, is skipped. Names are
// lower-cased, and a repeated header keeps its last value.
FakeHTTPResponder::Request parseHead(const QByteArray& head)
{
    FakeHTTPResponder::Request request;
    const QList<QByteArray> lines = head.split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    request.method = first.value(0);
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
    // Port 0 lets the system pick a free port; baseURL and port read it back from the server.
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

FakeHTTPResponder::Response FakeHTTPResponder::redirect(const QByteArray& location, int status)
{
    Response response;
    response.status = status;
    response.headers.append(std::pair<QByteArray, QByteArray>("Location", location));
    return response;
}

void FakeHTTPResponder::enqueue(const QByteArray& path, Response response)
{
    queues_[path].append(std::move(response));
}

int FakeHTTPResponder::releaseHeld()
{
    // Emptying held_ before sending means each held answer goes out once; sockets already
    // destroyed are dropped without being counted.
    const auto held = std::exchange(held_, {});
    int sent = 0;
    for (const auto& [socket, response] : held) {
        if (!socket)
            continue;
        answer(socket, response);
        ++sent;
    }
    return sent;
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
        // Parented to the responder, a socket lives until it disconnects (deleteLater) or the
        // responder is destroyed.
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
        Request request = parseHead(pending.left(end));
        // A missing or unparsable content-length gives 0, so a bodyless request is complete at the
        // blank line. With the blank line at index 100 and Content-Length 5, at least 100 + 4 + 5
        // = 109 bytes must be buffered.
        const qsizetype bodyLength = request.headers.value("content-length").toLongLong();
        if (pending.size() < end + 4 + bodyLength)
            return; // the rest of the body is still on its way
        request.body = pending.mid(end + 4, bodyLength);
        requests.append(request);
        const qsizetype queryStart = request.path.indexOf('?');
        // Queues are keyed without the query, so "/a?x=1" takes from the queue of "/a".
        const QByteArray plainPath = queryStart < 0 ? request.path : request.path.left(queryStart);
        Response response;
        if (auto queue = queues_.find(plainPath); queue != queues_.end() && !queue->isEmpty())
            response = queue->takeFirst();
        else
            response = respond ? respond(request) : notFound();
        if (response.handOver) {
            // Cutting every tie (signals, deleteLater, parent) lets the new owner read and delete
            // the socket without this responder interfering.
            QObject::disconnect(socket, nullptr, this, nullptr);
            QObject::disconnect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            socket->setParent(nullptr);
            response.handOver(socket);
            return;
        }
        // Only now are the request's bytes consumed, so anything pipelined after them stays
        // buffered for the next turn of the loop.
        socket->read(end + 4 + bodyLength);
        if (response.stall)
            return;
        if (response.hold) {
            held_.append({QPointer<QTcpSocket>(socket), response});
            return;
        }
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
        // A partial answer leaves the socket stalled with later requests unread; after a full
        // answer the loop looks for the next buffered request.
        if (response.bodyBytesSent >= 0 || response.chunksSent >= 0 || response.declaredLength >= 0)
            return;
    }
}

void FakeHTTPResponder::answer(QTcpSocket* socket, const Response& response)
{
    // Every status goes out with the reason phrase "Status", and headers follow the order of
    // response.headers.
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + " Status\r\n";
    for (const auto& [name, value] : response.headers)
        head += name + ": " + value + "\r\n";
    if (!response.chunks.isEmpty()) {
        head += "Transfer-Encoding: chunked\r\n\r\n";
        socket->write(head);
        // chunksSent is clamped: with three chunks and chunksSent 5, all three are sent but the
        // closing zero chunk is not, so the body never ends.
        const qsizetype count = response.chunksSent >= 0 ? std::min(response.chunksSent, response.chunks.size())
                                                         : response.chunks.size();
        for (qsizetype i = 0; i < count; ++i)
            socket->write(QByteArray::number(response.chunks[i].size(), 16) + "\r\n" + response.chunks[i] + "\r\n");
        if (response.chunksSent >= 0)
            stalled_.append(socket);
        else
            socket->write("0\r\n\r\n");
        return;
    }
    // A declared length of 20 for a 10-byte body leaves the client waiting for 10 more bytes.
    const qint64 length = response.declaredLength >= 0 ? response.declaredLength : response.body.size();
    head += "Content-Length: " + QByteArray::number(length) + "\r\n\r\n";
    socket->write(head);
    socket->write(response.bodyBytesSent >= 0 ? response.body.left(response.bodyBytesSent) : response.body);
    if (response.bodyBytesSent >= 0 || response.declaredLength >= 0)
        stalled_.append(socket);
}

} // namespace NetworkTestSupport
