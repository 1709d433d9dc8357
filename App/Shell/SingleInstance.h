// One instance per user session. The instance is the process that holds an exclusive lock
// (flock) on a file in the runtime folder, for its whole life; the kernel drops the lock when the
// process ends, however it ends. The instance also listens on a local socket beside the lock,
// which only carries the hand-over: a later launch connects, hands over its files and exits, and
// the instance opens them (an empty list is a reopen: the skinned windows come back).
//
// Wire format, one message per connection: a 4-byte big-endian length, then that many bytes of
// UTF-8 JSON {"files": [absolute paths]}; the instance answers "ok" and closes. A message over
// 1 MiB, a message not complete 2 s after connecting (a silent sender), bytes that are not that JSON are dropped with one info line;
// relative or empty paths are dropped one by one. The instance carries on in every case.
//
// A launch that takes the lock is the instance: a socket file left there belongs to a process
// that has ended, and is removed before listening. A launch that finds the lock held hands its
// files over, retrying the connection while the instance is still starting, for at most
// `handOverBound`; an instance that is busy answers when it gets to it. When the bound passes
// without an answer the launch says so and ends: it never takes over, and never removes the
// socket of the process that holds the lock. When the lock is freed during the wait (the
// instance ended), the launch takes it and becomes the instance.
//
// Main thread. The hand-over of a second launch blocks: it runs before the event loop starts.
#pragma once

#include "Support/ClockTimer.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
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
    enum class Launch {
        instance,   // this process holds the lock and listens
        handedOver, // the running instance took the files: this process ends
        unanswered, // the running instance did not answer within the bound: this process ends
    };

    static QString socketName() { return QStringLiteral("co.quorbel.tavlen.socket"); }
    static QString lockName() { return QStringLiteral("co.quorbel.tavlen.lock"); }
    static constexpr qint64 maximumMessageBytes = 1 << 20;
    static constexpr std::chrono::seconds silenceBound{2};
    static constexpr std::chrono::milliseconds standardHandOverBound{10000};

    // `runtimeFolder`: where the lock and the socket live (QStandardPaths::RuntimeLocation in
    // production; made with mode 0700 when missing). `sleeper` times silent senders.
    // `handOverBound`: how long a later launch waits for the instance to take its files.
    SingleInstance(QString runtimeFolder, Support::Sleeper& sleeper,
                   std::chrono::milliseconds handOverBound = standardHandOverBound, QObject* parent = nullptr);
    // Stops listening (the socket file goes), then lets the lock go.
    ~SingleInstance() override;

    QString socketPath() const;
    QString lockPath() const;

    // Takes the lock and listens, or hands `files` to the instance that holds it.
    Launch handOverOrListen(const QStringList& files);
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

    bool openLock();
    bool tryLock();
    Launch handOver(const QStringList& files);
    bool listen(bool removeStaleSocket);
    void accept();
    void read(Connection& connection);
    void drop(Connection& connection, const QString& why);
    void forget(Connection& connection);

    QString runtimeFolder_;
    Support::Sleeper& sleeper_;
    std::chrono::milliseconds handOverBound_;
    int lockDescriptor_ = -1;
    QLocalServer* server_ = nullptr;
    std::vector<std::unique_ptr<Connection>> connections_;
};

} // namespace Tavlen
