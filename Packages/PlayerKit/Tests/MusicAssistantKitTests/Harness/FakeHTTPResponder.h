// A small HTTP/1.1 responder on 127.0.0.1 for the transports' tests: answers each request by a
// script (status, headers, body), or stalls, or accepts a WebSocket upgrade and then ignores
// the socket; records each request's path and headers.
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

namespace Harness {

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
        bool acceptUpgrade = false;   // answer a WebSocket upgrade with 101, then ignore the socket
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

    static Response json(const QByteArray& body, int status = 200);

private:
    void accept();
    void read(QTcpSocket* socket);

    QTcpServer server_;
    QHash<QTcpSocket*, QByteArray> buffers_;
    QList<QPointer<QTcpSocket>> upgraded_;
};

} // namespace Harness
