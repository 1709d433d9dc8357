/*
 * Drives one QWebSocket for a Sendspin session and turns its signals into a queue of frames and a
 * single recorded end. Signal handlers push messages into frames_ and call wake(), which resolves
 * the one waiting receive and every pending opened() caller. Those then re-read the flags
 * started_, opened_, ended_ and closeRequested_ to decide what they return or throw. The end is
 * recorded once, either as the peer's close frame or as a SendspinError mapped from the Qt socket
 * error. beginClose() detaches the socket from the transport and then either sends a close frame
 * and lingers, or aborts a socket that never opened.
 */
#include "SendspinKit/Transport/URLSessionSendspinTransport.h"

#include "MusicAssistantKit/Transport/URLErrorCodes.h"
#include "Support/AsyncError.h"
#include "Support/CancellationSource.h"
#include "Support/CancelledError.h"
#include "Support/PlainTransportRule.h"
#include "Support/Sleeper.h"

#include <QTimer>
#include <QWebSocket>

#include <memory>

namespace SendspinKit {

using namespace Qt::StringLiterals;
namespace URLErrorCodes = MusicAssistantKit::URLErrorCodes;

namespace {

// Used both when a receive is cancelled and when an open transport is destroyed.
constexpr int sendspinNormalClosure = 1000;
// What Qt reports as the code of a close frame that carried none.
constexpr int sendspinMissingStatusCode = 1005;

SendspinError urlError(qint64 code)
{
    return SendspinError::transport(u"URLError "_s + QString::number(code));
}

// The detail used for every end that is not a mapped socket error, including any failure after a
// close was requested.
SendspinError sendspinDisconnected()
{
    return SendspinError::transport(u"disconnected"_s);
}

// Keeps a closing socket until its handshake ends or the bound has passed, then aborts it.
QCoro::Task<void> lingerUntilClosed(Support::Sleeper& sleeper, QPointer<QWebSocket> socket)
{
    // The socket's disconnected signal cancels this source, which cuts the sleep short. The lambda
    // holds a shared copy, so the source outlives this frame as long as the connection does.
    auto ended = std::make_shared<Support::CancellationSource>();
    QObject::connect(socket.data(), &QWebSocket::disconnected, socket.data(), [ended] { ended->cancel(); });
    try {
        // Waits for at most closingBound, or less if the closing handshake finishes first.
        auto sleeping = sleeper.sleep(URLSessionSendspinTransport::closingBound, ended->token());
        co_await std::move(sleeping);
    } catch (...) {
        // Closed in time, or the sleeper went away: release the socket either way.
    }
    // QPointer reads null if the socket was destroyed during the wait. Abort covers the case where
    // the bound passed; deleteLater is needed because the socket has no parent.
    if (socket) {
        socket->abort();
        socket->deleteLater();
    }
}

} // namespace

// Nothing is opened here; the socket only exists after connect().
URLSessionSendspinTransport::URLSessionSendspinTransport(QUrl url, Support::Sleeper& sleeper)
    : url_(std::move(url)), sleeper_(sleeper)
{
}

URLSessionSendspinTransport::~URLSessionSendspinTransport()
{
    // The opening timer's callback captures this, so it is cancelled before anything else.
    openingTimer_.cancel();
    if (socket_) {
        // Detaching the transport's connections means no handler runs on a destroyed transport,
        // while the socket itself may outlive it.
        socket_->disconnect(this);
        // Only a socket that is open, not yet ended and not already closing gets a 1000 close
        // frame and the linger. Any other socket not already handed off by beginClose is aborted.
        if (!closeRequested_ && opened_ && !ended_)
            beginClose(sendspinNormalClosure);
        else if (!closeRequested_) {
            socket_->abort();
            socket_->deleteLater();
        }
    }
    // Waking with closeRequested_ set lets a suspended receive or opened() end with 'disconnected'
    // instead of waiting forever.
    closeRequested_ = true;
    wake();
}

void URLSessionSendspinTransport::connect()
{
    // Only the first call does anything.
    if (started_)
        return;
    started_ = true;
    // A plain address that the rule refuses ends the transport before any socket exists. The first
    // opened(), send or receive then throws the secure-connection URL error.
    if (!Support::PlainTransportRule::permits(url_)) {
        endWith(urlError(URLErrorCodes::appTransportSecurityRequiresSecureConnection));
        return;
    }
    // The socket has no parent, so it can outlive the transport while lingerUntilClosed finishes
    // the handshake.
    auto* socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest);
    socket_ = socket;
    // Caps both whole messages and single frames at maxMessageBytes.
    socket->setMaxAllowedIncomingMessageSize(quint64(maxMessageBytes));
    socket->setMaxAllowedIncomingFrameSize(quint64(maxMessageBytes));
    QObject::connect(socket, &QWebSocket::textMessageReceived, this, [this](const QString& text) {
        frames_.push_back(SendspinFrame::makeText(text));
        wake();
    });
    QObject::connect(socket, &QWebSocket::binaryMessageReceived, this, [this](const QByteArray& bytes) {
        frames_.push_back(SendspinFrame::makeBinary(bytes));
        wake();
    });
    // Marks the handshake done, stops the opening bound and releases the opened() waiters.
    QObject::connect(socket, &QWebSocket::connected, this, [this] {
        opened_ = true;
        openingTimer_.cancel();
        wake();
    });
    // Any write proves that the TCP connection stood. reportEnd uses this to tell a refused
    // upgrade apart from a refused TCP connection.
    QObject::connect(socket, &QWebSocket::bytesWritten, this, [this] { tcpConnected_ = true; });
    QObject::connect(socket, &QWebSocket::disconnected, this, [this] { handleDisconnected(); });
    // Qt 6.4: QWebSocket::error() does not yet return the error being signalled, so the
    // signal's argument is kept.
    QObject::connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
                     [this](QAbstractSocket::SocketError error) { handleError(error); });
    // If neither open, end nor close has happened within openingBound, the transport ends with the
    // timed-out URL error. The socket is detached and dropped.
    openingTimer_.start(sleeper_, openingBound, [this] {
        if (opened_ || ended_ || closeRequested_)
            return;
        endWith(urlError(URLErrorCodes::timedOut));
        if (socket_) {
            socket_->disconnect(this);
            socket_->abort();
            socket_->deleteLater();
        }
    });
    // Opening starts only after every connection is in place, so no early signal is missed.
    socket->open(url_);
}

// Waits only while an attempt is under way and undecided. Once the outcome is known, it returns or
// throws at once.
QCoro::Task<void> URLSessionSendspinTransport::opened()
{
    QPointer<URLSessionSendspinTransport> self(this);
    if (started_ && !opened_ && !ended_ && !closeRequested_) {
        Support::Completion<void> opening;
        openWaiters_.push_back(opening);
        auto waiting = opening.wait();
        try {
            co_await std::move(waiting);
        } catch (const Support::AsyncError&) {
            throw sendspinDisconnected();
        }
        if (!self)
            throw sendspinDisconnected();
    }
    // Precedence matters: a close request wins over a recorded failure, which wins over the open
    // state. For example, a timed-out opening throws the timeout error, but if close() came first
    // the caller gets 'disconnected'. Without connect() ever being called, the last check throws
    // 'disconnected'.
    if (closeRequested_)
        throw sendspinDisconnected();
    if (ended_)
        throw failure_.value_or(sendspinDisconnected());
    if (!opened_ || !socket_)
        throw sendspinDisconnected();
}

QCoro::Task<void> URLSessionSendspinTransport::send(QString text)
{
    QPointer<URLSessionSendspinTransport> self(this);
    // Every send goes through opened(), so once the socket has ended each send throws the recorded
    // failure.
    auto opening = opened();
    co_await std::move(opening);
    if (!self || !socket_)
        throw sendspinDisconnected();
    socket_->sendTextMessage(text);
}

// Each pass checks, in this order: queued frames, cancellation, a close request, the recorded end.
// Otherwise it waits for wake() and starts over. So messages that arrived before the peer's close
// are delivered before the closed frame.
QCoro::Task<SendspinFrame> URLSessionSendspinTransport::receive(Support::CancellationToken token)
{
    QPointer<URLSessionSendspinTransport> self(this);
    for (;;) {
        if (!frames_.empty()) {
            SendspinFrame frame = std::move(frames_.front());
            frames_.pop_front();
            co_return frame;
        }
        // Cancellation is checked after the queue, so a frame that is already queued is still
        // returned.
        if (token.isCancelled()) {
            beginClose(sendspinNormalClosure);
            throw Support::CancelledError();
        }
        if (closeRequested_)
            throw sendspinDisconnected();
        if (ended_) {
            // The closed frame is copied, not moved, so every later receive returns it again.
            if (closedFrame_) {
                SendspinFrame frame = *closedFrame_;
                co_return frame;
            }
            throw failure_.value_or(sendspinDisconnected());
        }
        Support::Completion<void> woken;
        // Only one waiting receive is tracked; each wait replaces wake_.
        wake_ = woken;
        // Runs inside the canceller's call, so the socket starts closing even if the
        // transport is released before this wait resumes.
        auto registration = token.onCancel([self] {
            // The canceller may fire after the transport is gone, so self is checked first.
            if (self)
                self->beginClose(sendspinNormalClosure);
        });
        auto waiting = woken.wait(token);
        try {
            co_await std::move(waiting);
        } catch (const Support::AsyncError&) {
            throw sendspinDisconnected();
        }
        // After waking, the loop re-runs every check from the top, so a new frame and a recorded
        // end are handled the same way.
        if (!self)
            throw sendspinDisconnected();
    }
}

// The close is fully started before the returned task is awaited.
QCoro::Task<void> URLSessionSendspinTransport::close(int code)
{
    beginClose(code);
    co_return;
}

// Runs once. Later calls, the destructor and a cancelled receive all defer to the first call's
// code.
void URLSessionSendspinTransport::beginClose(int code)
{
    if (closeRequested_)
        return;
    closeRequested_ = true;
    openingTimer_.cancel();
    // The wake comes before the socket is touched, so waiters see closeRequested_ and end with
    // 'disconnected'.
    wake();
    if (!socket_)
        return;
    QPointer<QWebSocket> socket = socket_;
    socket->disconnect(this);
    // A close frame is sent only on an opened, connected socket that has not ended.
    // lingerUntilClosed is not awaited and keeps running after this returns.
    if (opened_ && !ended_ && socket->state() == QAbstractSocket::ConnectedState) {
        socket->close(QWebSocketProtocol::CloseCode(code));
        lingerUntilClosed(sleeper_, socket);
    } else {
        // Still opening (or already gone): nothing to say goodbye on.
        socket->abort();
        socket->deleteLater();
    }
}

void URLSessionSendspinTransport::handleDisconnected()
{
    if (ended_)
        return;
    if (!opened_) {
        // Qt 6.4 reports a refused port's disconnect before its error: read the end one turn
        // of the event loop later, when the error is known.
        QTimer::singleShot(0, this, [this] { reportEnd(); });
        return;
    }
    reportEnd();
}

// Records the error and reports the end now if no disconnected signal will do so later.
void URLSessionSendspinTransport::handleError(QAbstractSocket::SocketError error)
{
    if (ended_)
        return;
    socketError_ = error;
    if (!opened_ || !socket_ || socket_->state() == QAbstractSocket::UnconnectedState)
        reportEnd();
    // Otherwise disconnected() follows and reports the end.
}

// A close request suppresses the end entirely, so failures after close() stay 'disconnected'.
void URLSessionSendspinTransport::reportEnd()
{
    if (ended_ || closeRequested_)
        return;
    // After opening, the absence of a socket error means the peer's close frame ended the socket.
    if (opened_) {
        if (!socketError_) {
            // A code of 0 or 1005 becomes no code, and an empty reason becomes no reason. Example:
            // a close with 1000 and no reason yields code 1000 and reason nullopt.
            const int code = socket_ ? int(socket_->closeCode()) : 0;
            const QString reason = socket_ ? socket_->closeReason() : QString();
            closedFrame_ = SendspinFrame::makeClosed(
                code == 0 || code == sendspinMissingStatusCode ? std::nullopt : std::optional<int>(code),
                reason.isEmpty() ? std::nullopt : std::optional<QString>(reason));
            // ended_ is set directly instead of calling endWith, so failure_ stays empty and
            // receive returns closedFrame_.
            ended_ = true;
            openingTimer_.cancel();
            wake();
            return;
        }
        // A socket error after opening counts as a drop: a remote close or network error maps to
        // connection-lost, anything else to unknown.
        switch (*socketError_) {
        case QAbstractSocket::RemoteHostClosedError:
        case QAbstractSocket::NetworkError:
            endWith(urlError(URLErrorCodes::networkConnectionLost));
            return;
        default:
            endWith(urlError(URLErrorCodes::unknown));
            return;
        }
    }
    // Before opening, an end without any socket error is reported as 'disconnected'.
    if (!socketError_) {
        endWith(sendspinDisconnected());
        return;
    }
    switch (*socketError_) {
    case QAbstractSocket::HostNotFoundError:
        endWith(urlError(URLErrorCodes::cannotFindHost));
        return;
    case QAbstractSocket::ConnectionRefusedError:
        // A refused upgrade comes with this error too, after our request went out.
        endWith(urlError(tcpConnected_ ? URLErrorCodes::badServerResponse : URLErrorCodes::cannotConnectToHost));
        return;
    case QAbstractSocket::SslHandshakeFailedError:
        endWith(urlError(URLErrorCodes::secureConnectionFailed));
        return;
    // Any other error after bytes went out is treated as a bad server response.
    default:
        endWith(urlError(tcpConnected_ ? URLErrorCodes::badServerResponse : URLErrorCodes::unknown));
        return;
    }
}

// The first end wins; later errors are ignored.
void URLSessionSendspinTransport::endWith(const SendspinError& error)
{
    if (ended_)
        return;
    ended_ = true;
    failure_ = error;
    openingTimer_.cancel();
    wake();
}

void URLSessionSendspinTransport::wake()
{
    // wake_ is reset before resolving, so a receive that installs its next wait during resolve()
    // keeps it.
    if (wake_) {
        Support::Completion<void> woken = std::move(*wake_);
        wake_.reset();
        woken.resolve();
    }
    // The exchange empties the list first, so an opened() that registers while resolving waits for
    // the next wake.
    for (const auto& waiter : std::exchange(openWaiters_, {}))
        waiter.resolve();
}

} // namespace SendspinKit
