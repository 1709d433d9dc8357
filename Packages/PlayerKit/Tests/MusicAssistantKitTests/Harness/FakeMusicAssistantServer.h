// A scripted Music Assistant server on 127.0.0.1 for the client's tests: it greets each socket
// with a first frame (server info, something else, or nothing), answers "auth" as told, hands
// every other request to a script, pushes events, closes with a chosen code, and records every
// frame and close code it receives.
#pragma once

#include "MusicAssistantKit/MAJSON.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QWebSocket>
#include <QWebSocketServer>

#include <functional>
#include <optional>

namespace Harness {

class FakeMusicAssistantServer : public QObject {
public:
    FakeMusicAssistantServer();
    ~FakeMusicAssistantServer() override;

    QUrl baseURL() const;

    static QString serverInfoFrame(const QString& serverID = QStringLiteral("abc"), qint64 schema = 65,
                                   qint64 minSupported = 28);

    // Script. `greeting` empty: the server says nothing first.
    std::optional<QString> greeting = serverInfoFrame();
    // The reply frame to "auth" (its message id substituted for %1); empty: no answer.
    std::optional<QString> authReply = QStringLiteral(R"({"message_id":"%1","result":{"authenticated":true}})");
    // Called for each request other than "auth" with its message id, command and frame.
    std::function<void(const QString& id, const QString& command, const MusicAssistantKit::MAJSON& frame)> onRequest;

    // What came in.
    QStringList received;       // every text frame, in order, over all sockets
    QList<int> closeCodes;      // the close code of each client that closed
    int connections = 0;        // sockets accepted
    QStringList commands() const;

    // Acting on the newest socket.
    void send(const QString& text);
    void reply(const QString& id, const MusicAssistantKit::MAJSON& result, bool partial = false);
    void replyError(const QString& id, qint64 code, const QString& details = QStringLiteral("details"));
    void pushEvent(const QString& name);
    void closeCurrent(int code = 1000);
    bool hasLiveSocket() const;

private:
    void accept();

    QWebSocketServer server_;
    QList<QPointer<QWebSocket>> sockets_;
};

} // namespace Harness
