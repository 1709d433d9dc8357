#include "PlayerProcess.h"

#include <QFile>

namespace TavlenEndToEnd {

QString PlayerProcess::binary()
{
    return QStringLiteral(TAVLEN_END_TO_END_BINARY);
}

PlayerProcess::PlayerProcess(const QProcessEnvironment& environment, const QString& logPath,
                             const QStringList& arguments)
    : process_(std::make_unique<QProcess>()), logPath_(logPath)
{
    process_->setProcessEnvironment(environment);
    process_->setWorkingDirectory(environment.value(QStringLiteral("HOME")));
    process_->setProcessChannelMode(QProcess::MergedChannels);
    process_->setStandardOutputFile(logPath, QIODevice::Append);
    process_->setStandardInputFile(QProcess::nullDevice());
    process_->start(binary(), arguments);
    if (process_->waitForStarted(10000))
        pid_ = process_->processId();
}

PlayerProcess::~PlayerProcess()
{
    if (process_->state() == QProcess::NotRunning)
        return;
    process_->terminate();
    if (!process_->waitForFinished(5000)) {
        process_->kill();
        process_->waitForFinished(5000);
    }
}

bool PlayerProcess::started() const
{
    return pid_ > 0;
}

qint64 PlayerProcess::pid() const
{
    return pid_;
}

bool PlayerProcess::running() const
{
    return process_->state() != QProcess::NotRunning;
}

std::optional<int> PlayerProcess::waitForExit(int milliseconds)
{
    if (process_->state() != QProcess::NotRunning && !process_->waitForFinished(milliseconds))
        return std::nullopt;
    if (process_->exitStatus() != QProcess::NormalExit)
        return std::nullopt;
    return process_->exitCode();
}

bool PlayerProcess::crashed() const
{
    return process_->state() == QProcess::NotRunning && process_->exitStatus() == QProcess::CrashExit;
}

QString PlayerProcess::log() const
{
    QFile file(logPath_);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

} // namespace TavlenEndToEnd
