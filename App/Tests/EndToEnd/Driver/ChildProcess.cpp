/*
 * Starts a program through QProcess, appends its merged stdout and stderr to one log file, and
 * remembers its pid once it has started. The other methods then report its state and exit. The
 * destructor stops a process that is still running: it asks first, then forces.
 */
#include "ChildProcess.h"

#include <QFile>

namespace TavlenEndToEnd {

ChildProcess::ChildProcess(const QString& program, const QProcessEnvironment& environment, const QString& logPath,
                           const QStringList& arguments)
    : process_(std::make_unique<QProcess>()), logPath_(logPath)
{
    process_->setProcessEnvironment(environment);
    process_->setWorkingDirectory(environment.value(QStringLiteral("HOME")));
    process_->setProcessChannelMode(QProcess::MergedChannels);
    process_->setStandardOutputFile(logPath, QIODevice::Append);
    process_->setStandardInputFile(QProcess::nullDevice());
    process_->start(program, arguments);
    // A process that does not start within 10 s keeps pid_ at 0, and started() reports that.
    if (process_->waitForStarted(10000))
        pid_ = process_->processId();
}

ChildProcess::~ChildProcess()
{
    if (process_->state() == QProcess::NotRunning)
        return;
    process_->terminate();
    // Each wait is bounded at 5 s, so destruction blocks for about 10 s at most.
    if (!process_->waitForFinished(5000)) {
        process_->kill();
        process_->waitForFinished(5000);
    }
}

bool ChildProcess::started() const
{
    return pid_ > 0;
}

qint64 ChildProcess::pid() const
{
    return pid_;
}

bool ChildProcess::running() const
{
    return process_->state() != QProcess::NotRunning;
}

std::optional<int> ChildProcess::waitForExit(int milliseconds)
{
    if (process_->state() != QProcess::NotRunning && !process_->waitForFinished(milliseconds))
        return std::nullopt;
    // A crash yields no value, as a timeout does; crashed() tells the two apart.
    if (process_->exitStatus() != QProcess::NormalExit)
        return std::nullopt;
    return process_->exitCode();
}

bool ChildProcess::crashed() const
{
    return process_->state() == QProcess::NotRunning && process_->exitStatus() == QProcess::CrashExit;
}

QString ChildProcess::log() const
{
    QFile file(logPath_);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

} // namespace TavlenEndToEnd
