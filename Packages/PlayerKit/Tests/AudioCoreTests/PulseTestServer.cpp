/*
 * Finds or starts a PulseAudio server for the tests and answers questions about it by running
 * pactl. The shared instance is built once, on first use: it probes the address given in
 * TAVLEN_TEST_PULSE_SERVER with "pactl info" and, if that fails, starts its own pulseaudio process
 * with a private temporary runtime folder, a unix socket inside it and two null sinks. A non-empty
 * address_ marks success, and failure_ collects the reasons when it stays empty. Every query goes
 * through pactl with PULSE_SERVER set to that address and parses the tool's text output.
 */
#include "PulseTestServer.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

namespace AudioCoreTests {

// Polls every 5 ms and pumps Qt events between polls so queued work can run; once the deadline
// passes it checks once more, so a condition that turns true right at the limit still counts.
bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return condition();
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
    return true;
}

PulseTestServer& PulseTestServer::shared()
{
    // A function-local static: it is built on the first call and lives until the program exits, so
    // every test in the process shares one server.
    static PulseTestServer server;
    return server;
}

PulseTestServer::PulseTestServer()
{
    const QByteArray given = qgetenv("TAVLEN_TEST_PULSE_SERVER");
    if (!given.isEmpty()) {
        address_ = given;
        // pactl reads address_, so address_ must be set before this probe.
        if (pactl({"info"}))
            return;
        // The reason is kept so that a later failure in startOwn reports both attempts; address_
        // is cleared so startOwn's own socket can replace it.
        failure_ = QStringLiteral("the server at %1 does not answer; ").arg(QString::fromUtf8(given));
        address_.clear();
    }
    startOwn();
}

PulseTestServer::~PulseTestServer()
{
    // Only an own server has a process; a server given by the environment is left running.
    if (process_) {
        process_->terminate();
        process_->waitForFinished(3000);
    }
}

void PulseTestServer::startOwn()
{
    // The XXXXXX template makes the folder name unique, and the folder is removed when runtime_ is
    // destroyed.
    runtime_ = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/tavlen-pulse-XXXXXX");
    if (!runtime_->isValid()) {
        failure_ += QStringLiteral("no runtime folder");
        return;
    }
    const QString socket = runtime_->filePath("native");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // HOME and the XDG and Pulse runtime paths all point into the temporary folder, which keeps
    // the daemon's state and config files apart from the user's session; PULSE_SERVER is removed
    // so the child does not inherit another address.
    environment.insert("HOME", runtime_->path());
    environment.insert("XDG_RUNTIME_DIR", runtime_->path());
    environment.insert("PULSE_RUNTIME_PATH", runtime_->filePath("pulse"));
    environment.insert("XDG_CONFIG_HOME", runtime_->filePath("config"));
    environment.remove("PULSE_SERVER");
    process_ = std::make_unique<QProcess>();
    process_->setProcessEnvironment(environment);
    // Merged channels let readAll below return the daemon's log when startup fails.
    process_->setProcessChannelMode(QProcess::MergedChannels);
    // -n skips the default script, so only the modules loaded here exist: the native protocol on
    // the private socket with anonymous access, and the two null sinks at 48000 and 44100 Hz.
    process_->start("pulseaudio",
                    {"-n", "--daemonize=no", "--exit-idle-time=-1", "--system=false", "--disallow-exit",
                     "--use-pid-file=no", "--log-target=stderr",
                     "--load=module-native-protocol-unix socket=" + socket + " auth-anonymous=1",
                     "--load=module-null-sink sink_name=tavlen_a rate=48000 sink_properties=device.description=TavlenA",
                     "--load=module-null-sink sink_name=tavlen_b rate=44100 sink_properties=device.description=TavlenB"});
    // waitForStarted only shows that the process launched, not that the socket answers.
    if (!process_->waitForStarted(5000)) {
        failure_ += process_->errorString();
        process_.reset();
        return;
    }
    address_ = "unix:" + socket.toUtf8();
    // The socket file can appear before the server accepts clients, so both the file and a
    // successful "pactl info" are awaited, for up to 10 s.
    if (!waitUntil([&] { return QFileInfo::exists(socket) && pactl({"info"}); }, std::chrono::seconds(10))) {
        // The merged log becomes the failure reason; the process is killed and awaited so no
        // half-started daemon outlives the attempt.
        failure_ += QString::fromUtf8(process_->readAll()).trimmed();
        address_.clear();
        process_->kill();
        process_->waitForFinished(3000);
        process_.reset();
    }
}

std::optional<QString> PulseTestServer::pactl(const QStringList& arguments) const
{
    // Synchronous: a fresh process for each call, allowed 5 s; a timeout, a crash or a non-zero
    // exit all give nullopt.
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("PULSE_SERVER", QString::fromUtf8(address_));
    // The listings are read by their English words.
    environment.insert("LC_ALL", "C");
    process.setProcessEnvironment(environment);
    process.start("pactl", arguments);
    if (!process.waitForFinished(5000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(process.readAllStandardOutput());
}

std::optional<quint32> PulseTestServer::sinkIndex(const QString& name) const
{
    const auto listed = pactl({"list", "short", "sinks"});
    if (!listed)
        return std::nullopt;
    // Each line of the short listing is tab-separated, with the index in the first field and the
    // name in the second; the first matching name wins.
    for (const QString& line : listed->split('\n')) {
        const QStringList fields = line.split('\t');
        if (fields.size() > 1 && fields[1] == name)
            return fields[0].toUInt();
    }
    return std::nullopt;
}

std::optional<double> PulseTestServer::sinkRate(const QString& name) const
{
    const auto listed = pactl({"list", "short", "sinks"});
    if (!listed)
        return std::nullopt;
    // Compiled once; the fourth field holds the sample spec, and the digits just before "Hz" are
    // the rate.
    static const QRegularExpression rate(QStringLiteral("(\\d+)Hz"));
    for (const QString& line : listed->split('\n')) {
        const QStringList fields = line.split('\t');
        if (fields.size() > 3 && fields[1] == name) {
            const auto match = rate.match(fields[3]);
            if (match.hasMatch())
                return match.captured(1).toDouble();
        }
    }
    return std::nullopt;
}

std::optional<quint32> PulseTestServer::sinkOfOwnInput() const
{
    // The long listing: one block per input, its "Sink:" line, then its properties, among them
    // the process that plays it.
    const auto listed = pactl({"list", "sink-inputs"});
    if (!listed)
        return std::nullopt;
    // Compared against the trimmed line, so the property must match exactly, quotes included.
    const QString ownProcess = QStringLiteral("application.process.id = \"%1\"").arg(QCoreApplication::applicationPid());
    std::optional<quint32> sink;
    for (const QString& raw : listed->split('\n')) {
        const QString line = raw.trimmed();
        // A new block forgets the previous sink, so a block without its own "Sink:" line cannot
        // report another block's sink.
        if (line.startsWith(QStringLiteral("Sink Input #")))
            sink.reset();
        else if (line.startsWith(QStringLiteral("Sink:")))
            sink = line.mid(5).trimmed().toUInt();
        else if (line == ownProcess && sink)
            return sink;
    }
    return std::nullopt;
}

} // namespace AudioCoreTests
