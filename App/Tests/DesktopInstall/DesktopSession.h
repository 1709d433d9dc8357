// The desktop of one test, as far as finding applications for files goes: XDG data, config,
// cache and runtime folders below a temporary folder. Its data folder holds the installed skin
// archive type and desktop entries, with their caches rebuilt the way a package's installation
// rebuilds them (update-mime-database, update-desktop-database); a second data folder holds only
// the system's shared MIME database, so no application of the machine is offered. No desktop
// environment is named, so xdg-utils take their generic paths; the installed bin folder leads
// PATH.
#pragma once

#include "TestSupport/TemporaryFolder.h"

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

struct ProcessResult {
    int exitCode = -1;
    QByteArray standardOutput;
    QByteArray standardError;
};

// Runs a program (waits at most a minute); -1 when it did not end normally.
ProcessResult runProgram(const QString& program, const QStringList& arguments,
                         const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());

class DesktopSession {
public:
    // A path below the install prefix, e.g. "share/applications/co.quorbel.tavlen.desktop".
    static QString installed(const QString& relative);

    DesktopSession();

    // Why the folders could not be set up, or empty.
    const QString& setupError() const { return setupError_; }

    // Adds a desktop entry and makes it the default application of `mimeType` in the session's
    // settings (mimeapps.list); returns the setup error, or empty.
    QString addDefaultApplication(const QString& desktopId, const QByteArray& entry, const QString& mimeType);

    // A path below the session's folder; a file written there.
    QString filePath(const QString& name) const { return folder_.filePath(name); }
    QString write(const QString& name, const QByteArray& bytes) const { return folder_.write(name, bytes); }
    QString cacheHome() const { return filePath(QStringLiteral("cache")); }

    // Runs a program in the session.
    ProcessResult run(const QString& program, const QStringList& arguments) const
    {
        return runProgram(program, arguments, environment());
    }

private:
    QString runSetupStep(const QString& program, const QStringList& arguments) const;
    QProcessEnvironment environment() const;

    TestSupport::TemporaryFolder folder_;
    QString setupError_;
};
