// A small HTTP/1.1 responder on 127.0.0.1 for tests of network clients: answers each request by
// a script (status, headers, body), or stalls, or sends part of the body and stalls, or accepts
// a WebSocket upgrade and then ignores the socket, or hands the connection (its request still
// unread) to another server; records each request's path and headers.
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
        QByteArray path; // with its query
        QHash<QByteArray, QByteArray> headers; // names in lower case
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
    // 404 with an empty body.
    static Response notFound();

private:
    void accept();
    void read(QTcpSocket* socket);
    void answer(QTcpSocket* socket, const Response& response);

    QTcpServer server_;
    QList<QPointer<QTcpSocket>> upgraded_;
    QList<QPointer<QTcpSocket>> stalled_;
};

} // namespace NetworkTestSupport
