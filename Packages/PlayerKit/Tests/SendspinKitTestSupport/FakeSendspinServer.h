// A Sendspin server on 127.0.0.1 for tests: a real, non-secure QWebSocketServer on a free port.
// It takes one client at a time (the newest socket is the current one, the next comes on
// reconnect) and speaks the server side of the Sendspin handshake and time exchanges:
//
//   auth      checks the token; answers `authReply` (auth_ok by default), or closes with
//             `authClose`, or stays silent; a wrong token is closed with 4001 "bad token"
//   hello     keeps the client/hello text; answers server/hello with `serverName` and `roles`,
//             or stays silent (`answerHello` false)
//   time      answers each client/time through the exchange model: it advances the shared
//             ManualClock to the exchange's t4 before replying, so the client's t4 and the
//             server's t2 and t3 follow the model exactly; it can drop replies or answer with
//             another client_transmitted
//
// On command it sends stream and control messages, audio frames stamped on its own clock, any
// text or binary of any size, closes with any code and reason, or aborts its TCP socket. It
// records every text frame and binary size it received, in order, and each client's close.
//
// Beside it: a TCP server that accepts and never answers the upgrade, and a closed port.
// One thread: the main thread as a rule; a server made on a thread of its own is driven there
// and moves the clock through `advanceClock`.
#pragma once

#include "SendspinKitTestSupport/SendspinExchangeModel.h"
#include "Support/ManualClock.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QTcpServer>
#include <QUrl>
#include <QWebSocket>
#include <QWebSocketServer>

#include <chrono>
#include <functional>
#include <optional>
#include <utility>

namespace SendspinKitTestSupport {

class FakeSendspinServer : public QObject {
public:
    // `clock` and `model` (both optional) must outlive the server; without them no time
    // request is answered.
    explicit FakeSendspinServer(Support::ManualClock* clock = nullptr, SendspinExchangeModel* model = nullptr);
    ~FakeSendspinServer() override;

    // "http://127.0.0.1:<port>": the base address a configuration takes.
    QUrl baseURL() const;
    quint16 port() const;

    // Handshake script.
    QString expectedToken = QStringLiteral("T");
    std::optional<QString> authReply = QStringLiteral(R"({"type":"auth_ok"})"); // none: silence
    std::optional<std::pair<int, QString>> authClose; // closes instead of replying
    bool answerHello = true;
    QString serverName = QStringLiteral("Test Server");
    QStringList roles = {QStringLiteral("player@v1")};

    // Time script.
    bool dropTimeReplies = false;
    // How a time reply moves the shared clock forward; when unset, the server advances it
    // itself. A server on a thread of its own hands the step to the clock's thread here.
    std::function<void(std::chrono::microseconds)> advanceClock;
    std::optional<qint64> replyTransmittedOverride; // answer with this client_transmitted

    // What came in.
    QStringList received;        // every text frame, over all sockets, in order
    QList<qsizetype> binarySizes; // every binary frame's size
    QString helloText;           // the last client/hello, raw
    QList<int> closeCodes;       // per socket that ended: the close code it received (-1: none)
    QList<qint64> timeRequests;  // the t1 of every client/time
    QSet<qint64> answered;       // the t1s answered
    int connections = 0;
    int authFrames = 0;  // "auth" frames received
    int helloFrames = 0; // "client/hello" frames received

    QStringList receivedOfType(const QString& type) const;
    bool hasLiveSocket() const;

    // Acting on the current socket.
    void sendText(const QString& text);
    void sendBinary(const QByteArray& bytes);
    // A binary audio frame (type 4) stamped `serverMicros`.
    void sendAudio(qint64 serverMicros, const QByteArray& pcm);
    void sendStreamStart(const QString& codec, qint64 sampleRate, qint64 channels, qint64 bitDepth);
    void sendStreamClear();
    void sendStreamEnd();
    void sendGroupUpdate(const QString& playbackState);
    void sendVolume(qint64 volume);
    void sendMute(bool mute);
    void closeCurrent(int code, const QString& reason = {});
    void abortCurrent();

    // The server time now, per the model (0 without one).
    qint64 serverNowMicros() const;

private:
    void accept();
    void handleText(QWebSocket* socket, const QString& text);
    void answerTime(QWebSocket* socket, qint64 t1);

    Support::ManualClock* clock_;
    SendspinExchangeModel* model_;
    QWebSocketServer server_;
    QPointer<QWebSocket> current_;
};

// Accepts TCP connections and never answers: an upgrade that never completes.
class SilentUpgradeServer : public QObject {
public:
    SilentUpgradeServer();
    QUrl baseURL() const;
    int accepted = 0;

private:
    QTcpServer server_;
};

// A port on 127.0.0.1 nothing listens on (bound once, then released).
quint16 closedLoopbackPort();

} // namespace SendspinKitTestSupport
