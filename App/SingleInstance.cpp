/*
 * Lets a launch either pass its file list to a process already running for this runtime folder, or
 * become that process by listening on a local socket there. handOverOrListen tries the blocking
 * client exchange in sendTo first and falls back to listen. On the server side each accepted
 * socket gets a heap Connection owned by connections_; read gathers its bytes until one whole
 * length-prefixed JSON message is present, answers "ok", releases the record through forget and
 * emits filesReceived. drop ends a connection that is oversized, has trailing bytes, bad JSON,
 * goes silent or leaves early, and the done flag lets each connection end at most once.
 */
#include "SingleInstance.h"

#include "AppLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QUrl>
#include <QtEndian>

namespace Tavlen {

// Per-socket state: the QPointer reads null once the socket is deleted, buffer collects partial
// reads, silence drops a sender that never completes, and done makes any later signal or timer a
// no-op.
struct SingleInstance::Connection {
    QPointer<QLocalSocket> socket;
    QByteArray buffer;
    Support::ClockTimer silence;
    bool done = false;
};

SingleInstance::SingleInstance(QString runtimeFolder, Support::Sleeper& sleeper, QObject* parent)
    : QObject(parent), runtimeFolder_(std::move(runtimeFolder)), sleeper_(sleeper)
{
}

// Lambdas connected in accept capture this and a Connection by reference, so pending timers are
// cancelled and socket signals cut here to keep them from running after destruction.
SingleInstance::~SingleInstance()
{
    for (auto& connection : connections_) {
        connection->silence.cancel();
        if (connection->socket)
            connection->socket->disconnect(this);
    }
}

QString SingleInstance::socketPath() const
{
    return QDir(runtimeFolder_).filePath(socketName());
}

bool SingleInstance::isListening() const
{
    return server_ && server_->isListening();
}

bool SingleInstance::handOverOrListen(const QStringList& files)
{
    // Any failure on the way (no socket file, refused connection, unwritten message, no answer)
    // falls through to listening; listen's own failure is not reported here, only through
    // isListening.
    if (sendTo(files))
        return true;
    listen();
    return false;
}

bool SingleInstance::sendTo(const QStringList& files)
{
    if (!QFileInfo::exists(socketPath()))
        return false;
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    // A socket file that nobody listens on fails here within 1 s.
    if (!socket.waitForConnected(1000)) {
        qCInfo(lcApp) << "single instance: stale socket (" << socket.errorString() << "); taking over";
        return false;
    }
    socket.write(encode(files));
    if (!socket.waitForBytesWritten(1000)) {
        qCInfo(lcApp) << "single instance: the running instance took no message; taking over";
        return false;
    }
    QByteArray answer;
    // The reply may come in pieces, e.g. "o" then "k", so reads continue until two bytes are in or
    // a 2 s wait yields nothing.
    while (answer.size() < 2 && socket.waitForReadyRead(2000))
        answer += socket.readAll();
    // A connection closed without a reply leaves answer empty and counts as no answer.
    if (answer.startsWith("ok"))
        return true;
    qCInfo(lcApp) << "single instance: the running instance did not answer; taking over";
    return false;
}

bool SingleInstance::listen()
{
    QDir folder(runtimeFolder_);
    if (!folder.exists()) {
        // Permissions are set to owner-only only when the folder is created here; an existing
        // folder keeps its mode.
        folder.mkpath(QStringLiteral("."));
        QFile::setPermissions(runtimeFolder_, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    // Removes a leftover socket file so listen can bind the same path; this runs only after sendTo
    // got no answer.
    QLocalServer::removeServer(socketPath());
    server_ = new QLocalServer(this);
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
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        // The Connection lives on the heap so its address stays fixed while connections_ grows;
        // the lambdas below rely on that address.
        auto owned = std::make_unique<Connection>();
        Connection& connection = *owned;
        connection.socket = socket;
        connections_.push_back(std::move(owned));
        connect(socket, &QLocalSocket::readyRead, this, [this, &connection] { read(connection); });
        // After a completed message done is already true, so the disconnect caused by read's own
        // disconnectFromServer logs nothing.
        connect(socket, &QLocalSocket::disconnected, this, [this, &connection] {
            if (!connection.done)
                drop(connection, QStringLiteral("sender left before its message was complete"));
        });
        // The bound runs from connecting, not from the last byte: a steady but slow sender is
        // dropped too once 2 s pass.
        connection.silence.start(sleeper_, silenceBound, [this, &connection] {
            drop(connection, QStringLiteral("sender silent: no complete message 2 s after connecting"));
        });
        // Reads at once, since bytes may have arrived before readyRead was connected.
        read(connection);
    }
}

void SingleInstance::read(Connection& connection)
{
    if (connection.done || !connection.socket)
        return;
    connection.buffer += connection.socket->readAll();
    if (connection.buffer.size() < 4)
        return;
    // The prefix is big-endian: bytes 00 00 00 10 give 16, so the message is complete when buffer
    // holds 20 bytes.
    const quint32 length = qFromBigEndian<quint32>(connection.buffer.constData());
    // Checked as soon as the prefix is in, so an oversized claim (over 1048576) is dropped without
    // buffering its body.
    if (length > maximumMessageBytes) {
        drop(connection, QStringLiteral("message of %1 bytes is over 1 MiB").arg(length));
        return;
    }
    // One message per connection: anything past the announced body ends the connection instead of
    // being read as a second message.
    if (connection.buffer.size() > 4 + qint64(length)) {
        drop(connection, QStringLiteral("bytes after the message"));
        return;
    }
    // A partial body waits for the next readyRead.
    if (connection.buffer.size() < 4 + qint64(length))
        return;
    const std::optional<QStringList> files = decode(connection.buffer.mid(4));
    if (!files) {
        drop(connection, QStringLiteral("message is not {\"files\": [paths]}"));
        return;
    }
    // done is set before the reply and disconnect so the disconnected handler does not treat this
    // as an early leave.
    connection.done = true;
    connection.silence.cancel();
    connection.socket->write("ok");
    connection.socket->flush();
    connection.socket->disconnectFromServer();
    // The signal carries the local files list, so emitting after the record is released does not
    // touch it.
    forget(connection);
    Q_EMIT filesReceived(*files);
}

void SingleInstance::drop(Connection& connection, const QString& why)
{
    if (connection.done)
        return;
    // Set before abort, so a disconnected signal that abort may raise returns early instead of
    // dropping twice.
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
        // deleteLater keeps the socket alive through the signal emission that may have led here.
        connection.socket->deleteLater();
    }
    // The connection may be on the stack of its own timer or signal: free it on a later turn.
    const auto found = std::find_if(connections_.begin(), connections_.end(),
                                    [&](const auto& owned) { return owned.get() == &connection; });
    // Not found when the connection was already forgotten.
    if (found == connections_.end())
        return;
    // Ownership moves into a shared_ptr held only by the queued no-op lambda; the Connection is
    // freed when that lambda is destroyed on a later turn, so the caller may still touch it after
    // forget returns.
    std::shared_ptr<Connection> released(found->release());
    connections_.erase(found);
    QMetaObject::invokeMethod(this, [released] {}, Qt::QueuedConnection);
}

QStringList SingleInstance::filesFromArguments(const QStringList& arguments, const QString& workingFolder)
{
    QStringList files;
    const QDir base(workingFolder);
    // Skips the program name; empty arguments and anything starting with '-' are ignored.
    for (const QString& argument : arguments.mid(1)) {
        if (argument.isEmpty() || argument.startsWith(QLatin1Char('-')))
            continue;
        QString path = argument;
        // toLocalFile yields an empty path for a file: URL it cannot map, which the check below
        // skips.
        if (argument.startsWith(QStringLiteral("file:"), Qt::CaseInsensitive))
            path = QUrl(argument).toLocalFile();
        else if (argument.contains(QStringLiteral("://")))
            continue; // a remote URL
        if (path.isEmpty())
            continue;
        // absoluteFilePath leaves absolute paths as they are; with workingFolder "/home/u",
        // "../b.mp3" becomes "/home/b.mp3" after cleanPath.
        files << QDir::cleanPath(base.absoluteFilePath(path));
    }
    return files;
}

QByteArray SingleInstance::encode(const QStringList& files)
{
    QJsonObject object;
    object.insert(QStringLiteral("files"), QJsonArray::fromStringList(files));
    const QByteArray body = QJsonDocument(object).toJson(QJsonDocument::Compact);
    QByteArray message(4, Qt::Uninitialized);
    // The prefix counts UTF-8 bytes of the compact body: ["/a"] gives {"files":["/a"]}, 16 bytes,
    // prefix 00 00 00 10.
    qToBigEndian<quint32>(quint32(body.size()), message.data());
    return message + body;
}

std::optional<QStringList> SingleInstance::decode(const QByteArray& body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    // Any parse error or a top level that is not an object rejects the whole message.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonValue list = document.object().value(QStringLiteral("files"));
    if (!list.isArray())
        return std::nullopt;
    QStringList files;
    for (const QJsonValue& entry : list.toArray()) {
        // A non-string entry rejects the whole message, while empty or relative strings are only
        // skipped with a log line; an empty array gives an empty list, distinct from nullopt.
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
