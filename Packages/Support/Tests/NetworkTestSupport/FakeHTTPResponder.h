// A small HTTP/1.1 responder on 127.0.0.1 for tests of network clients: answers each request by
// a script (status, headers, body), or stalls, or sends part of the body and stalls, or sends a
// chunked body in steps, or declares a Content-Length it never sends, or holds the answer until
// the test releases it, or redirects, or accepts a WebSocket upgrade and then ignores the socket,
// or hands the connection (its request still unread) to another server; records each request's
// method, path, headers and body. Answers come from per-path queues (enqueue) when one holds
// something for the path, otherwise from `respond`.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <functional>

namespace NetworkTestSupport {

class FakeHTTPResponder : public QObject {
public:
    struct Request {
        QByteArray method;
        QByteArray path; // with its query
        QHash<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body; // as declared by its Content-Length
    };
    struct Response {
        int status = 200;
        QList<std::pair<QByteArray, QByteArray>> headers;
        QByteArray body;
        bool stall = false;           // never answer
        qsizetype bodyBytesSent = -1; // when not negative: send the head and this much of the body, then stall
        bool acceptUpgrade = false;   // answer a WebSocket upgrade with 101, then ignore the socket
        // Called with the connection, its request unread, instead of answering; the responder
        // lets go of the socket (e.g. QWebSocketServer::handleConnection).
        std::function<void(QTcpSocket*)> handOver;
        // When not empty: the body goes out with "Transfer-Encoding: chunked", one chunk each,
        // and `body` is ignored.
        QList<QByteArray> chunks;
        qsizetype chunksSent = -1;    // when not negative: send this many chunks, then stall
        qint64 declaredLength = -1;   // when not negative: the Content-Length sent, whatever the body; then stall
        bool hold = false;            // answered only by releaseHeld()
    };

    FakeHTTPResponder();
    ~FakeHTTPResponder() override;

    QUrl baseURL() const;
    quint16 port() const { return server_.serverPort(); }

    // Default: 404 with an empty body.
    std::function<Response(const Request&)> respond;
    QList<Request> requests;
    // Bytes received after an accepted upgrade (the client's frames, masked).
    QByteArray upgradedBytes;
    // Connections the peer closed (handed-over ones are not counted).
    int closedConnections = 0;
    // Sockets with a response that stalled partway, flushed to the system: the bytes sent so far
    // have left this process.
    bool stalledResponseFlushed() const;

    static Response json(const QByteArray& body, int status = 200);
    // A redirect to `location` (a path or an address).
    static Response redirect(const QByteArray& location, int status = 302);

    // Queues an answer for requests of `path` (without its query), used before `respond`.
    void enqueue(const QByteArray& path, Response response);
    // Sends the held answers, in the order they were held. Answers how many it sent.
    int releaseHeld();
    int heldCount() const { return int(held_.size()); }
    // 404 with an empty body.
    static Response notFound();

private:
    void accept();
    void read(QTcpSocket* socket);
    void answer(QTcpSocket* socket, const Response& response);

    QTcpServer server_;
    QList<QPointer<QTcpSocket>> upgraded_;
    QList<QPointer<QTcpSocket>> stalled_;
    QHash<QByteArray, QList<Response>> queues_;
    QList<std::pair<QPointer<QTcpSocket>, Response>> held_;
};

} // namespace NetworkTestSupport
