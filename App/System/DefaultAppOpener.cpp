#include "System/DefaultAppOpener.h"

#include <QFileInfo>
#include <QProcess>
#include <QUrl>

#include <utility>

namespace Tavlen {

DefaultAppOpener::DefaultAppOpener(QString program, QObject* parent) : QObject(parent), program_(std::move(program))
{
}

DefaultAppOpener::~DefaultAppOpener()
{
    // A run still going is the application it opened (xdg-open waits for it outside a desktop
    // environment): it is let go with its process object, which QProcess would otherwise kill.
    for (QProcess* process : findChildren<QProcess*>(Qt::FindDirectChildrenOnly)) {
        if (process->state() == QProcess::NotRunning)
            continue;
        process->disconnect(this);
        process->setParent(nullptr);
    }
}

void DefaultAppOpener::open(const QString& path, std::function<void(const QString& reason)> failed)
{
    auto* process = new QProcess(this);
    process->setProgram(program_);
    // A URL, not the bare path: xdg-open takes no "--", so a path that begins with "-" would be
    // read as one of its options. Fully encoded, as xdg-open decodes its %XX escapes itself.
    process->setArguments({QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded)});
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    // Reported in a turn of its own: a start that fails may say so inside start().
    const auto report = [this, failed](const QString& reason) {
        QMetaObject::invokeMethod(this, [failed, reason] { failed(reason); }, Qt::QueuedConnection);
    };
    const QString program = program_;
    // A crash or an exit status comes with finished; only a failed start comes alone.
    connect(process, &QProcess::errorOccurred, this, [process, program, report](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        process->deleteLater();
        report(QStringLiteral("%1 could not be started: %2").arg(program, process->errorString()));
    });
    connect(process, &QProcess::finished, this,
            [process, program, report](int exitCode, QProcess::ExitStatus exitStatus) {
                process->deleteLater();
                if (exitStatus == QProcess::CrashExit)
                    report(QStringLiteral("%1 stopped unexpectedly").arg(program));
                else if (exitCode != 0)
                    report(QStringLiteral("%1 ended with status %2").arg(program).arg(exitCode));
            });
    process->start();
}

} // namespace Tavlen
