/*
 * Implements the test Sendspin server: a loopback QWebSocketServer that keeps one current socket,
 * records what arrives, and answers auth, client/hello and client/time frames from its public
 * script fields. Text frames go through handleText, which dispatches on the JSON "type"; time
 * requests go on to answerTime, which takes a sample from the exchange model, moves the shared
 * ManualClock forward to the sample's t4 and replies with t2 and t3. The send helpers write to the
 * current socket and do nothing without one. Alongside are a TCP server that accepts but never
 * answers, and a helper that returns a released loopback port.
 */
#include "SendspinKitTestSupport/FakeSendspinServer.h"

#include "MusicAssistantKit/MAJSON.h"
#include "SendspinKit/Messages/SendspinGroupUpdate.h"
#include "SendspinKit/Messages/SendspinOutgoing.h"
#include "SendspinKit/Messages/SendspinServerCommand.h"
#include "SendspinKit/Messages/SendspinServerHello.h"
#include "SendspinKit/Messages/SendspinServerTime.h"
#include "SendspinKit/Messages/SendspinStreamStart.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QtEndian>

#include <chrono>
#include <cmath>

namespace SendspinKitTestSupport {

using namespace Qt::StringLiterals;
using SendspinKit::SendspinOutgoing::encode;

namespace {

// Microseconds since the manual clock's epoch: the scale the model and the t4 comparison use.
qint64 fakeServerLocalMicros(const Support::ManualClock& clock)
{
    return std::chrono::duration_cast<std::chrono::microseconds>(clock.now().time_since_epoch()).count();
}

} // namespace

FakeSendspinServer::FakeSendspinServer(Support::ManualClock* clock, SendspinExchangeModel* model)
    : clock_(clock), model_(model), server_(u"FakeSendspinServer"_s, QWebSocketServer::NonSecureMode)
{
    // Port 0 lets the system choose a free port; baseURL() and port() read it back.
    server_.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server_, &QWebSocketServer::newConnection, this, [this] { accept(); });
}

FakeSendspinServer::~FakeSendspinServer()
{
    // Detaching our handlers first stops abort() from running the disconnected handler, which
    // would record a close code and schedule a second deletion.
    if (current_) {
        current_->disconnect(this);
        current_->abort();
        delete current_.data();
    }
    server_.close();
}

QUrl FakeSendspinServer::baseURL() const
{
    return QUrl(u"http://127.0.0.1:%1"_s.arg(server_.serverPort()));
}

quint16 FakeSendspinServer::port() const
{
    return server_.serverPort();
}

QStringList FakeSendspinServer::receivedOfType(const QString& type) const
{
    QStringList matching;
    for (const QString& text : received) {
        // Frames that are not JSON objects, or have no "type", yield an empty string and match
        // only an empty type.
        if (QJsonDocument::fromJson(text.toUtf8()).object().value(u"type"_s).toString() == type)
            matching.append(text);
    }
    return matching;
}

bool FakeSendspinServer::hasLiveSocket() const
{
    return current_ && current_->state() == QAbstractSocket::ConnectedState;
}

void FakeSendspinServer::accept()
{
    // Each new connection replaces the current one. The old socket's handlers are detached before
    // it is aborted, so its end adds nothing to closeCodes.
    while (QWebSocket* socket = server_.nextPendingConnection()) {
        ++connections;
        if (current_) {
            current_->disconnect(this);
            current_->abort();
            current_->deleteLater();
        }
        current_ = socket;
        // Raises the incoming limits to 64 MiB so that large frames from the client are still
        // received.
        socket->setMaxAllowedIncomingMessageSize(64 * 1024 * 1024);
        socket->setMaxAllowedIncomingFrameSize(64 * 1024 * 1024);
        // A separate flag for each socket, shared by its aboutToClose and disconnected handlers.
        auto closeFrameSeen = std::make_shared<bool>(false);
        QObject::connect(socket, &QWebSocket::textMessageReceived, this,
                         [this, socket](const QString& text) { handleText(socket, text); });
        QObject::connect(socket, &QWebSocket::binaryMessageReceived, this,
                         [this](const QByteArray& bytes) { binarySizes.append(bytes.size()); });
        // Qt 6.4 answers a peer's close frame through close(), which announces itself with
        // aboutToClose before the socket ends; an aborted peer ends it without one.
        QObject::connect(socket, &QWebSocket::aboutToClose, this, [closeFrameSeen] { *closeFrameSeen = true; });
        QObject::connect(socket, &QWebSocket::disconnected, this, [this, socket, closeFrameSeen] {
            // -1 when no close frame arrived, as when the peer aborted.
            closeCodes.append(*closeFrameSeen ? int(socket->closeCode()) : -1);
            socket->deleteLater();
        });
    }
}

void FakeSendspinServer::handleText(QWebSocket* socket, const QString& text)
{
    received.append(text);
    const QJsonObject object = QJsonDocument::fromJson(text.toUtf8()).object();
    const QString type = object.value(u"type"_s).toString();
    // The token is checked before the scripted close, so a wrong token always gets 4001, even when
    // authClose is set.
    if (type == u"auth") {
        ++authFrames;
        if (object.value(u"token"_s).toString() != expectedToken) {
            socket->close(QWebSocketProtocol::CloseCode(4001), u"bad token"_s);
            return;
        }
        if (authClose) {
            socket->close(QWebSocketProtocol::CloseCode(authClose->first), authClose->second);
            return;
        }
        if (authReply)
            socket->sendTextMessage(*authReply);
        return;
    }
    if (type == u"client/hello") {
        helloText = text;
        ++helloFrames;
        // The hello is recorded and counted even when it is left unanswered.
        if (!answerHello)
            return;
        SendspinKit::SendspinServerHello hello;
        hello.serverID = u"server-1"_s;
        hello.name = serverName;
        hello.version = 1;
        hello.activeRoles = roles;
        socket->sendTextMessage(encode(u"server/hello"_s, hello.toJSON()));
        return;
    }
    if (type == u"client/time") {
        const qint64 t1 = qint64(object.value(u"payload"_s).toObject().value(u"client_transmitted"_s).toDouble());
        timeRequests.append(t1);
        answerTime(socket, t1);
    }
}

void FakeSendspinServer::answerTime(QWebSocket* socket, qint64 t1)
{
    // A dropped request still appears in timeRequests but never in answered.
    if (dropTimeReplies || !clock_ || !model_)
        return;
    const SendspinKit::SendspinClockSample sample = model_->exchange(t1);
    const qint64 now = fakeServerLocalMicros(*clock_);
    // The clock only moves forward: with now = 1000 and t4 = 1250, it advances by 250 µs; a t4
    // already past leaves the clock alone.
    if (sample.t4 > now) {
        const std::chrono::microseconds step(sample.t4 - now);
        if (advanceClock)
            advanceClock(step);
        else
            clock_->advance(step);
    }
    // The override changes only the echoed client_transmitted; answered still records the real t1.
    const SendspinKit::SendspinServerTime reply{replyTransmittedOverride.value_or(t1), sample.t2, sample.t3};
    answered.insert(t1);
    socket->sendTextMessage(encode(u"server/time"_s, reply.toJSON()));
}

qint64 FakeSendspinServer::serverNowMicros() const
{
    if (!clock_ || !model_)
        return 0;
    // The model maps local microseconds to server time as a double, rounded to the nearest
    // microsecond.
    return std::llround(model_->serverMicros(double(fakeServerLocalMicros(*clock_))));
}

void FakeSendspinServer::sendText(const QString& text)
{
    if (current_)
        current_->sendTextMessage(text);
}

void FakeSendspinServer::sendBinary(const QByteArray& bytes)
{
    if (current_)
        current_->sendBinaryMessage(bytes);
}

void FakeSendspinServer::sendAudio(qint64 serverMicros, const QByteArray& pcm)
{
    // A 9-byte header: byte 0 holds the type, 4, and bytes 1 to 8 the big-endian timestamp,
    // followed by the PCM.
    QByteArray frame(9, '\0');
    frame[0] = char(4);
    qToBigEndian<qint64>(serverMicros, frame.data() + 1);
    frame.append(pcm);
    sendBinary(frame);
}

void FakeSendspinServer::sendStreamStart(const QString& codec, qint64 sampleRate, qint64 channels, qint64 bitDepth)
{
    SendspinKit::SendspinStreamStart start;
    start.player = SendspinKit::SendspinStreamFormat{codec, sampleRate, channels, bitDepth, std::nullopt};
    sendText(encode(u"stream/start"_s, start.toJSON()));
}

void FakeSendspinServer::sendStreamClear()
{
    // A fixed JSON literal with an empty payload; it is not built through encode().
    sendText(u"{\"payload\":{},\"type\":\"stream/clear\"}"_s);
}

void FakeSendspinServer::sendStreamEnd()
{
    sendText(u"{\"payload\":{},\"type\":\"stream/end\"}"_s);
}

void FakeSendspinServer::sendGroupUpdate(const QString& playbackState)
{
    SendspinKit::SendspinGroupUpdate update;
    update.playbackState = playbackState;
    sendText(encode(u"group/update"_s, update.toJSON()));
}

void FakeSendspinServer::sendVolume(qint64 volume)
{
    SendspinKit::SendspinServerCommand command;
    command.player = SendspinKit::SendspinPlayerCommand{SendspinKit::SendspinCommandKind::volume(), volume,
                                                        std::nullopt, std::nullopt};
    sendText(encode(u"server/command"_s, command.toJSON()));
}

void FakeSendspinServer::sendMute(bool mute)
{
    SendspinKit::SendspinServerCommand command;
    command.player = SendspinKit::SendspinPlayerCommand{SendspinKit::SendspinCommandKind::mute(), std::nullopt,
                                                        mute, std::nullopt};
    sendText(encode(u"server/command"_s, command.toJSON()));
}

void FakeSendspinServer::closeCurrent(int code, const QString& reason)
{
    // close() sends a close frame carrying the code, while abort() drops the connection without
    // one.
    if (current_)
        current_->close(QWebSocketProtocol::CloseCode(code), reason);
}

void FakeSendspinServer::abortCurrent()
{
    if (current_)
        current_->abort();
}

SilentUpgradeServer::SilentUpgradeServer()
{
    server_.listen(QHostAddress::LocalHost, 0);
    // Parenting keeps each accepted socket open, and never answered, until this server is
    // destroyed.
    QObject::connect(&server_, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            ++accepted;
            socket->setParent(this);
        }
    });
}

QUrl SilentUpgradeServer::baseURL() const
{
    return QUrl(u"http://127.0.0.1:%1"_s.arg(server_.serverPort()));
}

quint16 closedLoopbackPort()
{
    // Binds port 0 to learn a free port, then closes the server so that nothing listens on it.
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

} // namespace SendspinKitTestSupport
