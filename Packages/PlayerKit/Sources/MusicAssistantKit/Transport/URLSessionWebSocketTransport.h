// The API socket on QWebSocket. The socket address comes from socketURL(for); without one
// every operation but close throws invalidURL. A message over the frame cap
// (MAEnvelope::maxFrameBytes) is refused by the socket before it is read, which closes the
// connection with 1009; that end is reported as failed(transport(replyTooLargeCode)). Binary
// messages arrive as lossy UTF-8 text; the peer's close frame arrives as closed(code); every
// close we make uses 1000.
#pragma once

#include "MusicAssistantKit/Transport/MAWebSocketTransport.h"

#include <QAbstractSocket>
#include <QUrl>

#include <memory>
#include <optional>

class QWebSocket;

namespace MusicAssistantKit {

class URLSessionWebSocketTransport final : public MAWebSocketTransport {
    Q_OBJECT
public:
    explicit URLSessionWebSocketTransport(const QUrl& baseURL, QObject* parent = nullptr);
    ~URLSessionWebSocketTransport() override;

    // The socket address for a base address: https and wss give wss, every other scheme ws; one
    // trailing "/" of the path is dropped and "/ws" appended; the query is removed. Host, port,
    // user information and fragment stay.
    static std::optional<QUrl> socketURL(const QUrl& baseURL);

    void connect() override;
    void send(const QString& text) override;
    void ping() override;
    QCoro::Task<void> close(int code) override;
    void abort() override;

private:
    void checkUsable() const;
    void handleDisconnected();
    void handleError(QAbstractSocket::SocketError error);
    void reportEnd();

    std::optional<QUrl> url_;
    std::unique_ptr<QWebSocket> socket_;
    bool opened_ = false;        // the opening handshake completed
    bool tcpConnected_ = false;  // bytes went out, so the TCP connection stood
    bool ended_ = false;
    QAbstractSocket::SocketError lastError_ = QAbstractSocket::UnknownSocketError;         // the end (close frame, drop or failure) has been reported
};

} // namespace MusicAssistantKit
