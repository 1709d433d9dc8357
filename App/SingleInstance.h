// One instance per user session. The first launch listens on a local socket in the runtime folder;
// a later launch connects, hands over its files and exits, and the running instance opens them
// (an empty list is a reopen: the skinned windows come back).
//
// Wire format, one message per connection: a 4-byte big-endian length, then that many bytes of
// UTF-8 JSON {"files": [absolute paths]}; the instance answers "ok" and closes. A message over
// 1 MiB, a message not complete 2 s after connecting (a silent sender), bytes that are not that JSON are dropped with one info line;
// relative or empty paths are dropped one by one. The instance carries on in every case.
//
// A socket file that refuses the connection, or an instance that does not answer, is stale: it
// is removed and this process becomes the instance.
//
// Main thread. The hand-over of a second launch blocks (connect ≤ 1 s, answer ≤ 2 s): it runs
// before the event loop starts.
#pragma once

#include "Support/ClockTimer.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QLocalServer;
class QLocalSocket;

namespace Support {
class Sleeper;
}

namespace Tavlen {

class SingleInstance final : public QObject {
    Q_OBJECT

public:
    static QString socketName() { return QStringLiteral("co.quorbel.tavlen.socket"); }
    static constexpr qint64 maximumMessageBytes = 1 << 20;
    static constexpr std::chrono::seconds silenceBound{2};

    // `runtimeFolder`: where the socket lives (QStandardPaths::RuntimeLocation in production; made
    // with mode 0700 when missing). `sleeper` times silent senders.
    SingleInstance(QString runtimeFolder, Support::Sleeper& sleeper, QObject* parent = nullptr);
    ~SingleInstance() override;

    QString socketPath() const;

    // Hands `files` to a running instance and answers true once it said "ok" (this process then
    // exits). Otherwise takes over a stale socket, listens, and answers false.
    bool handOverOrListen(const QStringList& files);
    bool isListening() const;
    // Connections still waiting for their message.
    qsizetype openConnections() const { return qsizetype(connections_.size()); }

    // The files of a launch's arguments: every non-option argument after the program name;
    // file: URLs become local paths; relative paths are made absolute against `workingFolder`;
    // other URLs are dropped.
    static QStringList filesFromArguments(const QStringList& arguments, const QString& workingFolder);
    // The message for `files`, length prefix included.
    static QByteArray encode(const QStringList& files);
    // The files of a message body (the JSON without its prefix); none when the body is not an
    // object whose "files" is a list of strings. Empty and relative paths are left out.
    static std::optional<QStringList> decode(const QByteArray& body);

Q_SIGNALS:
    // A second launch handed these files over (possibly none).
    void filesReceived(const QStringList& files);

private:
    struct Connection;

    bool sendTo(const QStringList& files);
    bool listen();
    void accept();
    void read(Connection& connection);
    void drop(Connection& connection, const QString& why);
    void forget(Connection& connection);

    QString runtimeFolder_;
    Support::Sleeper& sleeper_;
    QLocalServer* server_ = nullptr;
    std::vector<std::unique_ptr<Connection>> connections_;
};

} // namespace Tavlen
