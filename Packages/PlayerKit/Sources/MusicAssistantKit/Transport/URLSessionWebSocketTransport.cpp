/*
 * Wraps one QWebSocket to the server's /ws endpoint and turns its signals into frames, pongs and
 * one final outcome. The socket address comes from the base address at construction; when none can
 * be made, there is no socket, and connect, send and ping throw. Text and binary messages both
 * become text frames. Disconnects and socket errors feed reportEnd. The flags opened_,
 * tcpConnected_ and lastError_ record how far the opening got, and reportEnd uses them once to
 * pick a close frame or the matching error.
 */
#include "MusicAssistantKit/Transport/URLSessionWebSocketTransport.h"

#include "MusicAssistantKit/Client/MusicAssistantError.h"
#include "MusicAssistantKit/MABaseURL.h"
#include "MusicAssistantKit/MAEnvelope.h"
#include "MusicAssistantKit/Transport/MAWebSocketFrame.h"
#include "MusicAssistantKit/Transport/URLErrorCodes.h"

#include "Support/Completion.h"
#include "Support/PlainTransportRule.h"

#include <QStringDecoder>
#include <QTimer>
#include <QWebSocket>

namespace MusicAssistantKit {

using namespace Qt::StringLiterals;

namespace {

// Sent on every close, whatever code the caller passes.
constexpr int normalClosure = 1000;

// Decodes binary messages as UTF-8; invalid sequences become replacement characters instead of
// failing.
QString lossyUTF8(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    return decoder.decode(bytes);
}

} // namespace

URLSessionWebSocketTransport::URLSessionWebSocketTransport(const QUrl& baseURL, QObject* parent)
    : MAWebSocketTransport(parent), url_(socketURL(baseURL))
{
    // Without an address no socket is made; close and abort then do nothing.
    if (!url_)
        return;
    socket_ = std::make_unique<QWebSocket>();
    // Both limits equal the envelope's frame cap, so a larger message is refused by the socket
    // itself.
    socket_->setMaxAllowedIncomingMessageSize(quint64(MAEnvelope::maxFrameBytes));
    socket_->setMaxAllowedIncomingFrameSize(quint64(MAEnvelope::maxFrameBytes));
    QObject::connect(socket_.get(), &QWebSocket::textMessageReceived, this,
                     [this](const QString& text) { Q_EMIT frameReceived(MAWebSocketFrame::makeText(text)); });
    QObject::connect(socket_.get(), &QWebSocket::binaryMessageReceived, this, [this](const QByteArray& bytes) {
        Q_EMIT frameReceived(MAWebSocketFrame::makeText(lossyUTF8(bytes)));
    });
    QObject::connect(socket_.get(), &QWebSocket::pong, this, [this] { Q_EMIT pongReceived(); });
    // Set only once the WebSocket handshake completes.
    QObject::connect(socket_.get(), &QWebSocket::connected, this, [this] { opened_ = true; });
    // Any write means the upgrade request went out, so a TCP connection existed; reportEnd uses
    // this to tell a refused upgrade from a refused connection.
    QObject::connect(socket_.get(), &QWebSocket::bytesWritten, this, [this] { tcpConnected_ = true; });
    QObject::connect(socket_.get(), &QWebSocket::disconnected, this, [this] { handleDisconnected(); });
    QObject::connect(socket_.get(), qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
                     [this](QAbstractSocket::SocketError error) { handleError(error); });
}

URLSessionWebSocketTransport::~URLSessionWebSocketTransport()
{
    if (socket_) {
        // Disconnecting first keeps abort from calling handlers or emitting signals on an object
        // being destroyed.
        socket_->disconnect(this);
        socket_->abort();
    }
}

// Builds the /ws endpoint and picks its scheme from the base: "HTTPS" lowercases to https and
// gives wss, while "http" or any other scheme gives ws.
std::optional<QUrl> URLSessionWebSocketTransport::socketURL(const QUrl& baseURL)
{
    std::optional<QUrl> url = MABaseURL::endpoint(baseURL, u"/ws");
    if (!url)
        return std::nullopt;
    const QString scheme = baseURL.scheme().toLower();
    url->setScheme(scheme == u"https" || scheme == u"wss" ? u"wss"_s : u"ws"_s);
    if (!url->isValid())
        return std::nullopt;
    return url;
}

void URLSessionWebSocketTransport::checkUsable() const
{
    // An address without a host counts as invalid, like a missing one.
    if (!url_ || !socket_ || url_->host().isEmpty())
        throw MusicAssistantError::invalidURL();
    if (!Support::PlainTransportRule::permits(*url_))
        throw MusicAssistantError::transport(MusicAssistantError::plainTransportRefusedCode);
}

void URLSessionWebSocketTransport::connect()
{
    checkUsable();
    // Returns at once; success shows as opened_, failure through reportEnd.
    socket_->open(*url_);
}

void URLSessionWebSocketTransport::send(const QString& text)
{
    checkUsable();
    socket_->sendTextMessage(text);
}

void URLSessionWebSocketTransport::ping()
{
    checkUsable();
    socket_->ping();
}

QCoro::Task<void> URLSessionWebSocketTransport::close(int code)
{
    Q_UNUSED(code); // every close is a normal closure
    // Nothing to close: completes at once.
    if (!socket_ || socket_->state() == QAbstractSocket::UnconnectedState)
        co_return;
    Support::Completion<void> closed;
    QObject::connect(socket_.get(), &QWebSocket::disconnected, this, [closed] { closed.resolve(); });
    // Also resolves if the transport is destroyed, so the await cannot hang.
    QObject::connect(this, &QObject::destroyed, [closed] { closed.resolve(); });
    socket_->close(QWebSocketProtocol::CloseCode(normalClosure));
    co_await closed.wait();
}

void URLSessionWebSocketTransport::abort()
{
    if (socket_)
        socket_->abort();
}

void URLSessionWebSocketTransport::handleDisconnected()
{
    // After the outcome is reported, later disconnects are ignored.
    if (ended_)
        return;
    if (!opened_) {
        // The socket error that explains a failed opening may come after this signal.
        QTimer::singleShot(0, this, [this] { reportEnd(); });
        return;
    }
    reportEnd();
}

void URLSessionWebSocketTransport::handleError(QAbstractSocket::SocketError error)
{
    if (ended_)
        return;
    lastError_ = error;
    // Before the opening completes, an error ends the attempt at once; after it, only if the
    // socket is already down.
    if (!opened_ || socket_->state() == QAbstractSocket::UnconnectedState)
        reportEnd();
    // Otherwise disconnected() follows and reports the end.
}

void URLSessionWebSocketTransport::reportEnd()
{
    if (ended_)
        return;
    // Set before emitting, so handlers that cause further disconnects or errors cannot report a
    // second outcome.
    ended_ = true;
    if (opened_) {
        // A message over the cap makes the socket close itself with 1009 (too much data),
        // whatever the peer does next. Otherwise the peer's close frame ends the socket without
        // an error of its own; a drop comes with one.
        if (socket_->closeCode() == QWebSocketProtocol::CloseCodeTooMuchData)
            Q_EMIT failed(MusicAssistantError::transport(MusicAssistantError::replyTooLargeCode));
        else if (lastError_ != QAbstractSocket::UnknownSocketError)
            Q_EMIT failed(MusicAssistantError::disconnected());
        else
            Q_EMIT frameReceived(MAWebSocketFrame::makeClosed(qint64(socket_->closeCode())));
        return;
    }
    // The opening never completed, so the last socket error decides the error.
    switch (lastError_) {
    case QAbstractSocket::HostNotFoundError:
        Q_EMIT failed(MusicAssistantError::transport(URLErrorCodes::cannotFindHost));
        return;
    case QAbstractSocket::ConnectionRefusedError:
        // A refused upgrade comes with this error too, after our request went out.
        Q_EMIT failed(tcpConnected_ ? MusicAssistantError::handshakeFailed()
                                    : MusicAssistantError::transport(URLErrorCodes::cannotConnectToHost));
        return;
    case QAbstractSocket::SslHandshakeFailedError:
        Q_EMIT failed(MusicAssistantError::transport(URLErrorCodes::secureConnectionFailed));
        return;
    default:
        // Any other error, or none, counts as a failed handshake once the request went out, and as
        // a lost connection before that.
        Q_EMIT failed(tcpConnected_ ? MusicAssistantError::handshakeFailed() : MusicAssistantError::disconnected());
        return;
    }
}

} // namespace MusicAssistantKit
