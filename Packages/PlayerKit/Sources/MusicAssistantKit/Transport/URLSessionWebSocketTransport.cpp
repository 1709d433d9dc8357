#include "MusicAssistantKit/Transport/URLSessionWebSocketTransport.h"

#include "MusicAssistantKit/Client/MusicAssistantError.h"
#include "MusicAssistantKit/MABaseURL.h"
#include "MusicAssistantKit/MAEnvelope.h"
#include "MusicAssistantKit/Transport/MAWebSocketFrame.h"
#include "MusicAssistantKit/Transport/URLErrorCodes.h"

#include "Support/Completion.h"
#include "Support/PlainTransportRule.h"

#include <QStringDecoder>
#include <QWebSocket>

namespace MusicAssistantKit {

using namespace Qt::StringLiterals;

namespace {

constexpr int normalClosure = 1000;

QString lossyUTF8(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    return decoder.decode(bytes);
}

} // namespace

URLSessionWebSocketTransport::URLSessionWebSocketTransport(const QUrl& baseURL, QObject* parent)
    : MAWebSocketTransport(parent), url_(socketURL(baseURL))
{
    if (!url_)
        return;
    socket_ = std::make_unique<QWebSocket>();
    socket_->setMaxAllowedIncomingMessageSize(quint64(MAEnvelope::maxFrameBytes));
    socket_->setMaxAllowedIncomingFrameSize(quint64(MAEnvelope::maxFrameBytes));
    QObject::connect(socket_.get(), &QWebSocket::textMessageReceived, this,
                     [this](const QString& text) { Q_EMIT frameReceived(MAWebSocketFrame::makeText(text)); });
    QObject::connect(socket_.get(), &QWebSocket::binaryMessageReceived, this, [this](const QByteArray& bytes) {
        Q_EMIT frameReceived(MAWebSocketFrame::makeText(lossyUTF8(bytes)));
    });
    QObject::connect(socket_.get(), &QWebSocket::pong, this, [this] { Q_EMIT pongReceived(); });
    QObject::connect(socket_.get(), &QWebSocket::connected, this, [this] { opened_ = true; });
    QObject::connect(socket_.get(), &QWebSocket::bytesWritten, this, [this] { tcpConnected_ = true; });
    QObject::connect(socket_.get(), &QWebSocket::disconnected, this, [this] { handleDisconnected(); });
    QObject::connect(socket_.get(), qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
                     [this](QAbstractSocket::SocketError) { handleError(); });
}

URLSessionWebSocketTransport::~URLSessionWebSocketTransport()
{
    if (socket_) {
        socket_->disconnect(this);
        socket_->abort();
    }
}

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
    if (!url_ || !socket_ || url_->host().isEmpty())
        throw MusicAssistantError::invalidURL();
    if (!Support::PlainTransportRule::permits(*url_))
        throw MusicAssistantError::transport(MusicAssistantError::plainTransportRefusedCode);
}

void URLSessionWebSocketTransport::connect()
{
    checkUsable();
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
    if (!socket_ || socket_->state() == QAbstractSocket::UnconnectedState)
        co_return;
    Support::Completion<void> closed;
    QObject::connect(socket_.get(), &QWebSocket::disconnected, this, [closed] { closed.resolve(); });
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
    if (ended_)
        return;
    ended_ = true;
    // A close frame from the peer sets a close code; a drop leaves the normal-closure default
    // with the socket's own error set.
    if (opened_ && socket_->error() == QAbstractSocket::UnknownSocketError) {
        Q_EMIT frameReceived(MAWebSocketFrame::makeClosed(qint64(socket_->closeCode())));
        return;
    }
    Q_EMIT failed(opened_ ? MusicAssistantError::disconnected() : MusicAssistantError::handshakeFailed());
}

void URLSessionWebSocketTransport::handleError()
{
    if (ended_)
        return;
    const auto error = socket_->error();
    if (!opened_) {
        switch (error) {
        case QAbstractSocket::HostNotFoundError:
            ended_ = true;
            Q_EMIT failed(MusicAssistantError::transport(URLErrorCodes::cannotFindHost));
            return;
        case QAbstractSocket::ConnectionRefusedError:
            ended_ = true;
            // A refused upgrade comes with this error too, after our request went out.
            Q_EMIT failed(tcpConnected_ ? MusicAssistantError::handshakeFailed()
                                        : MusicAssistantError::transport(URLErrorCodes::cannotConnectToHost));
            return;
        case QAbstractSocket::SslHandshakeFailedError:
            ended_ = true;
            Q_EMIT failed(MusicAssistantError::transport(URLErrorCodes::secureConnectionFailed));
            return;
        default:
            break;
        }
    }
    // Other errors are followed by disconnected(), which reports the end.
    if (socket_->state() == QAbstractSocket::UnconnectedState) {
        ended_ = true;
        Q_EMIT failed(opened_ ? MusicAssistantError::disconnected() : MusicAssistantError::handshakeFailed());
    }
}

} // namespace MusicAssistantKit
