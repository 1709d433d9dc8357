/*
 * Implements the one-instance check. A launch opens the lock file and tries an exclusive flock on
 * it. If it gets the lock, it removes any leftover socket file and listens; if not, it connects to
 * the holder's local socket, sends a length-prefixed JSON list of files and retries in short
 * slices until "ok" arrives, the lock comes free or the bound passes. On the listening side, each
 * accepted socket gets a Connection that buffers bytes until the message is complete, then answers
 * "ok" and emits filesReceived, or is dropped. Connections are owned by connections_ and freed on
 * a later event-loop turn.
 */
#include "SingleInstance.h"

#include "System/AppLog.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QThread>
#include <QUrl>
#include <QtEndian>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace Tavlen {

// One accepted sender: its socket (the guard reads null once the socket is deleted), the bytes
// received so far, its silence timer, and done, which is set once the message is taken or dropped
// so later signals and timeouts do nothing.
struct SingleInstance::Connection {
    QPointer<QLocalSocket> socket;
    QByteArray buffer;
    Support::ClockTimer silence;
    bool done = false;
};

namespace {

// The pause between two connection attempts while the instance does not listen yet, and the
// longest single wait of the hand-over, so the lock is checked again in between.
constexpr qint64 singleInstanceSliceMilliseconds = 100;

} // namespace

SingleInstance::SingleInstance(QString runtimeFolder, Support::Sleeper& sleeper,
                               std::chrono::milliseconds handOverBound, QObject* parent)
    : QObject(parent), runtimeFolder_(std::move(runtimeFolder)), sleeper_(sleeper), handOverBound_(handOverBound)
{
}

SingleInstance::~SingleInstance()
{
    // The timers and socket signals capture connections by reference, so they are cancelled and
    // disconnected first and cannot call into this object while it is destroyed.
    for (auto& connection : connections_) {
        connection->silence.cancel();
        if (connection->socket)
            connection->socket->disconnect(this);
    }
    // The socket file goes before the lock, so a launch that gets the lock finds no socket of ours.
    delete server_;
    server_ = nullptr;
    // Closing the descriptor is what releases the flock.
    if (lockDescriptor_ >= 0)
        ::close(lockDescriptor_);
}

QString SingleInstance::socketPath() const
{
    return QDir(runtimeFolder_).filePath(socketName());
}

QString SingleInstance::lockPath() const
{
    return QDir(runtimeFolder_).filePath(lockName());
}

bool SingleInstance::isListening() const
{
    return server_ && server_->isListening();
}

SingleInstance::Launch SingleInstance::handOverOrListen(const QStringList& files)
{
    QDir folder(runtimeFolder_);
    if (!folder.exists()) {
        folder.mkpath(QStringLiteral("."));
        // Owner read, write and execute only, so only this user can reach the lock and the socket.
        QFile::setPermissions(runtimeFolder_, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    // Without a descriptor the launch runs as the instance, and listen(false) leaves any existing
    // socket file in place.
    if (!openLock()) {
        // No instance can be told apart without the lock: run, but leave a socket that may be
        // another process's where it is.
        listen(false);
        return Launch::instance;
    }
    if (tryLock()) {
        listen(true);
        return Launch::instance;
    }
    return handOver(files);
}

bool SingleInstance::openLock()
{
    // Close-on-exec: a program this one starts must not keep the lock after it ends.
    lockDescriptor_ = ::open(QFile::encodeName(lockPath()).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lockDescriptor_ >= 0) {
        // This first flock already takes the lock when it is free; EWOULDBLOCK means another
        // process holds it. Any other error closes the descriptor but restores errno for the
        // warning below.
        if (::flock(lockDescriptor_, LOCK_EX | LOCK_NB) == 0 || errno == EWOULDBLOCK)
            return true; // taken now or held elsewhere: tryLock() tells (taking it again changes nothing)
        const int error = errno;
        ::close(lockDescriptor_);
        lockDescriptor_ = -1;
        errno = error;
    }
    qCWarning(lcApp).noquote() << QStringLiteral("single instance: cannot lock %1 (%2); running without the "
                                                 "one-instance check")
                                      .arg(lockPath(), qt_error_string(errno));
    return false;
}

bool SingleInstance::tryLock()
{
    // A repeated flock on the descriptor that already holds the lock succeeds, so
    // handOverOrListen's call after openLock reports a lock taken there too.
    return ::flock(lockDescriptor_, LOCK_EX | LOCK_NB) == 0;
}

SingleInstance::Launch SingleInstance::handOver(const QStringList& files)
{
    const QByteArray message = encode(files);
    // One deadline covers the whole hand-over, including every reconnect and resend.
    const QDeadlineTimer deadline(handOverBound_);
    QLocalSocket socket;
    QByteArray answer;
    bool sent = false;
    while (!deadline.hasExpired()) {
        // The lock is checked on every pass, so an instance that ends during the wait lets this
        // launch become the instance rather than time out.
        if (tryLock()) {
            qCInfo(lcApp) << "single instance: the running instance has ended; this launch is the instance";
            socket.abort();
            listen(true);
            return Launch::instance;
        }
        // Each slice is at most 100 ms and never longer than what remains, so with 40 ms left it
        // lasts 40 ms and no wait runs past the deadline.
        const QDeadlineTimer slice(std::min(deadline.remainingTime(), singleInstanceSliceMilliseconds));
        if (!sent) {
            socket.connectToServer(socketPath());
            // On failure the rest of the slice is slept off before the next attempt, which gives
            // about one connection attempt per 100 ms.
            if (!socket.waitForConnected(int(slice.remainingTime()))) {
                // The instance does not listen yet (it is starting, or ending), or its socket is gone.
                socket.abort();
                QThread::msleep(std::max<qint64>(0, slice.remainingTime()));
                continue;
            }
            socket.write(message);
            sent = true;
        }
        // The message is written out first; only then does the wait switch to the answer.
        if (socket.bytesToWrite() > 0)
            socket.waitForBytesWritten(int(slice.remainingTime()));
        else
            socket.waitForReadyRead(int(slice.remainingTime()));
        // The answer accumulates across slices, so an "ok" that arrives in two reads is still
        // recognised.
        answer += socket.readAll();
        if (answer.startsWith("ok"))
            return Launch::handedOver;
        // If the socket closes without an answer, the state is reset and the whole message is sent
        // again on a later pass.
        if (socket.state() == QLocalSocket::UnconnectedState) {
            // Closed without an answer (the instance is ending): send again, or take the lock.
            socket.abort();
            answer.clear();
            sent = false;
            QThread::msleep(std::max<qint64>(0, slice.remainingTime()));
        }
    }
    qCWarning(lcApp).noquote()
        << QStringLiteral("single instance: Tavlen is running (it holds %1) but did not take the files within %2 s; "
                          "this launch ends")
               .arg(lockPath())
               .arg(double(handOverBound_.count()) / 1000.0);
    return Launch::unanswered;
}

bool SingleInstance::listen(bool removeStaleSocket)
{
    if (removeStaleSocket)
        QLocalServer::removeServer(socketPath());
    server_ = new QLocalServer(this);
    // Restricts the socket to the current user.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::accept);
    if (!server_->listen(socketPath())) {
        qCWarning(lcApp) << "single instance: cannot listen on" << socketPath() << server_->errorString();
        return false;
    }
    return true;
}

void SingleInstance::accept()
{
    // Drains every pending connection. Each Connection lives on the heap, so the references
    // captured below stay valid when connections_ grows.
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        auto owned = std::make_unique<Connection>();
        Connection& connection = *owned;
        connection.socket = socket;
        connections_.push_back(std::move(owned));
        connect(socket, &QLocalSocket::readyRead, this, [this, &connection] { read(connection); });
        connect(socket, &QLocalSocket::disconnected, this, [this, &connection] {
            if (!connection.done)
                drop(connection, QStringLiteral("sender left before its message was complete"));
        });
        connection.silence.start(sleeper_, silenceBound, [this, &connection] {
            drop(connection, QStringLiteral("sender silent: no complete message 2 s after connecting"));
        });
        // Bytes may already be waiting, and readyRead would not announce them again.
        read(connection);
    }
}

void SingleInstance::read(Connection& connection)
{
    if (connection.done || !connection.socket)
        return;
    connection.buffer += connection.socket->readAll();
    // Waits until the 4-byte length prefix is complete.
    if (connection.buffer.size() < 4)
        return;
    // For example, a prefix of 00 00 00 0C announces 12 body bytes, so the message is complete at
    // 16 buffered bytes. The oversize check comes before waiting for the body.
    const quint32 length = qFromBigEndian<quint32>(connection.buffer.constData());
    if (length > maximumMessageBytes) {
        drop(connection, QStringLiteral("message of %1 bytes is over 1 MiB").arg(length));
        return;
    }
    // Only one message is allowed per connection, so any surplus drops it whole.
    if (connection.buffer.size() > 4 + qint64(length)) {
        drop(connection, QStringLiteral("bytes after the message"));
        return;
    }
    if (connection.buffer.size() < 4 + qint64(length))
        return;
    const std::optional<QStringList> files = decode(connection.buffer.mid(4));
    if (!files) {
        drop(connection, QStringLiteral("message is not {\"files\": [paths]}"));
        return;
    }
    // done is set before disconnecting, so the disconnected handler does not drop a message that
    // has already been taken.
    connection.done = true;
    connection.silence.cancel();
    connection.socket->write("ok");
    connection.socket->flush();
    connection.socket->disconnectFromServer();
    forget(connection);
    // Emitted last, after the connection is forgotten, so receivers never see it half torn down.
    Q_EMIT filesReceived(*files);
}

void SingleInstance::drop(Connection& connection, const QString& why)
{
    // A connection that is already settled is not dropped or logged a second time.
    if (connection.done)
        return;
    connection.done = true;
    qCInfo(lcApp).noquote() << QStringLiteral("single instance: message dropped: %1").arg(why);
    connection.silence.cancel();
    if (connection.socket)
        connection.socket->abort();
    forget(connection);
}

void SingleInstance::forget(Connection& connection)
{
    if (connection.socket) {
        connection.socket->disconnect(this);
        connection.socket->deleteLater();
    }
    // The connection may be on the stack of its own timer or signal: free it on a later turn.
    const auto found = std::find_if(connections_.begin(), connections_.end(),
                                    [&](const auto& owned) { return owned.get() == &connection; });
    // The connection was already forgotten.
    if (found == connections_.end())
        return;
    // Moving ownership into a shared_ptr held by a queued no-op lambda keeps the Connection alive
    // until that lambda runs and is destroyed.
    std::shared_ptr<Connection> released(found->release());
    connections_.erase(found);
    QMetaObject::invokeMethod(this, [released] {}, Qt::QueuedConnection);
}

QStringList SingleInstance::filesFromArguments(const QStringList& arguments, const QString& workingFolder)
{
    QStringList files;
    const QDir base(workingFolder);
    for (const QString& argument : arguments.mid(1)) {
        if (argument.isEmpty() || argument.startsWith(QLatin1Char('-')))
            continue;
        QString path = argument;
        if (argument.startsWith(QStringLiteral("file:"), Qt::CaseInsensitive))
            path = QUrl(argument).toLocalFile();
        else if (argument.contains(QStringLiteral("://")))
            continue; // a remote URL
        // A file: URL that yields no local path is skipped.
        if (path.isEmpty())
            continue;
        // cleanPath resolves "." and ".." segments after the path is made absolute.
        files << QDir::cleanPath(base.absoluteFilePath(path));
    }
    return files;
}

QByteArray SingleInstance::encode(const QStringList& files)
{
    QJsonObject object;
    object.insert(QStringLiteral("files"), QJsonArray::fromStringList(files));
    // The prefix counts body bytes only; {"files":[]} is 12 bytes, so its prefix is 00 00 00 0C.
    const QByteArray body = QJsonDocument(object).toJson(QJsonDocument::Compact);
    QByteArray message(4, Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(body.size()), message.data());
    return message + body;
}

std::optional<QStringList> SingleInstance::decode(const QByteArray& body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonValue list = document.object().value(QStringLiteral("files"));
    if (!list.isArray())
        return std::nullopt;
    QStringList files;
    for (const QJsonValue& entry : list.toArray()) {
        // One non-string entry rejects the whole message, while empty or relative strings are
        // skipped one by one below.
        if (!entry.isString())
            return std::nullopt;
        const QString path = entry.toString();
        if (path.isEmpty() || !QDir::isAbsolutePath(path)) {
            qCInfo(lcApp).noquote() << QStringLiteral("single instance: path dropped: \"%1\"").arg(path);
            continue;
        }
        files << path;
    }
    return files;
}

} // namespace Tavlen
