// The production Sendspin transport over QWebSocket (Qt 6.4): no extra headers, no
// subprotocol, every incoming message and frame capped at 4 MiB.
//
// Incoming messages are queued in arrival order until receive() takes them. The opening is
// bounded by 10 s on the injected sleeper; a plain ws address that the transport rule refuses
// (Support::PlainTransportRule) opens no socket at all. close() returns at once, but the socket
// stays until the closing handshake ends or 2 s have passed, then it is aborted and released
// with deleteLater, so the peer always sees the close frame; the transport may be destroyed
// meanwhile. Destroying an open transport closes its socket with 1000.
//
// How Qt's outcomes map onto SendspinError transport details:
//   refused by the transport rule            "URLError -1022"
//   opening not finished within 10 s          "URLError -1001"
//   host not found                            "URLError -1003"
//   TCP connection refused                    "URLError -1004"
//   upgrade answered with anything but 101    "URLError -1011"  (ConnectionRefusedError after
//                                                                 bytes went out)
//   TLS handshake failed                      "URLError -1200"
//   dropped after the opening, no close frame "URLError -1005"
//   any other socket error                    "URLError -1"
//   after our close(), or after the socket ended without a socket error: "disconnected".
// The peer's close frame ends the socket without a socket error, a dropped connection with one;
// that is how the two are told apart (closeCode() alone cannot). A close frame without a status
// code reads as 1005 in Qt and is delivered without a code.
//
// Main thread (the thread that made it); one send and one receive at a time.
#pragma once

#include "SendspinKit/Transport/SendspinTransport.h"
#include "SendspinKit/SendspinError.h"
#include "Support/ClockTimer.h"
#include "Support/Completion.h"

#include <QAbstractSocket>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <chrono>
#include <deque>
#include <optional>
#include <vector>

class QWebSocket;

namespace Support {
class Sleeper;
}

namespace SendspinKit {

class URLSessionSendspinTransport final : public QObject, public SendspinTransport {
public:
    static constexpr qint64 maxMessageBytes = 4194304;
    static constexpr std::chrono::seconds openingBound{10};
    static constexpr std::chrono::seconds closingBound{2};

    // `sleeper` must outlive the transport and the closing handshake it starts.
    URLSessionSendspinTransport(QUrl url, Support::Sleeper& sleeper);
    ~URLSessionSendspinTransport() override;

    const QUrl& url() const { return url_; }

    // SendspinTransport
    void connect() override;
    QCoro::Task<void> opened() override;
    QCoro::Task<void> send(QString text) override;
    QCoro::Task<SendspinFrame> receive(Support::CancellationToken token) override;
    QCoro::Task<void> close(int code) override;

private:
    void handleDisconnected();
    void handleError(QAbstractSocket::SocketError error);
    void reportEnd();
    void endWith(const SendspinError& error);
    void beginClose(int code);
    void wake();

    QUrl url_;
    Support::Sleeper& sleeper_;
    QPointer<QWebSocket> socket_; // no parent: it may outlive the transport while closing
    std::deque<SendspinFrame> frames_;
    bool started_ = false;
    bool opened_ = false;       // the opening handshake completed
    bool tcpConnected_ = false; // bytes went out, so the TCP connection stood
    bool ended_ = false;        // the socket's end has been taken in
    bool closeRequested_ = false;
    std::optional<QAbstractSocket::SocketError> socketError_; // the signal's own argument
    std::optional<SendspinFrame> closedFrame_;
    std::optional<SendspinError> failure_;
    std::optional<Support::Completion<void>> wake_; // the waiting receive
    std::vector<Support::Completion<void>> openWaiters_; // the opened() calls
    Support::ClockTimer openingTimer_;
};

} // namespace SendspinKit
