/*
 * Builds a throwaway XDG desktop below a temporary folder and runs programs inside it. The
 * constructor copies the installed MIME package and desktop entries into the session's share
 * folder, makes the other XDG folders, links the system's MIME database under a second data
 * folder, then rebuilds both caches with update-mime-database and update-desktop-database. The
 * first failing copy, link or cache step leaves its message in setupError_ and the steps after it
 * are skipped. Every program runs through runProgram with the environment built by environment(),
 * which points each XDG variable at the session's folders.
 */
#include "DesktopSession.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace {

// The same relative path names the source below the install prefix and the destination below the
// session folder, so both sides keep one layout.
const QString applications = QStringLiteral("share/applications");

// Makes the folder with its parents, then copies the file in under its own name; returns an empty
// string on success, else a message. QFile::copy does not overwrite, so copying onto an existing
// file fails.
QString copyInto(const QString& from, const QString& folder)
{
    if (!QDir().mkpath(folder))
        return QStringLiteral("cannot make ") + folder;
    // E.g. from "<prefix>/share/applications/a.desktop" into "<session>/share/applications" gives
    // "<session>/share/applications/a.desktop".
    const QString to = QDir(folder).filePath(QFileInfo(from).fileName());
    return QFile::copy(from, to) ? QString() : QStringLiteral("cannot copy ") + from;
}

} // namespace

// waitForFinished also returns false when the program never started, so a missing program takes
// the same path as a timeout: exit code -1, no output, and the start error in standardError.
ProcessResult runProgram(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    ProcessResult result;
    if (!process.waitForFinished(60000)) {
        process.kill();
        // Waits again so the killed process has really ended before the result is returned.
        process.waitForFinished();
        result.standardError = program.toUtf8() + " did not finish: " + process.errorString().toUtf8();
        return result;
    }
    // A crash gives -1, so 0 can only come from a normal end; runSetupStep counts only 0 as
    // success.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.standardOutput = process.readAllStandardOutput();
    result.standardError = process.readAllStandardError();
    return result;
}

QString DesktopSession::installed(const QString& relative)
{
    // The prefix macro is a string literal joined at compile time, e.g. prefix "/p" and "bin" give
    // "/p/bin".
    return QStringLiteral(DESKTOP_INSTALL_PREFIX "/") + relative;
}

DesktopSession::DesktopSession()
{
    // Each pair is a source below the install prefix and a destination folder relative to the
    // session folder.
    const QStringList copies[] = {
        {installed(QStringLiteral("share/mime/packages/co.quorbel.tavlen.xml")), QStringLiteral("share/mime/packages")},
        {installed(applications + QStringLiteral("/co.quorbel.tavlen.desktop")), applications},
        {installed(applications + QStringLiteral("/co.quorbel.tavlen.preview.desktop")), applications},
    };
    for (const QStringList& copy : copies) {
        // Rewritten on each pass, so it stays empty only while every copy succeeds.
        setupError_ = copyInto(copy[0], filePath(copy[1]));
        if (!setupError_.isEmpty())
            return;
    }
    // The folders that environment() points HOME and the XDG variables at.
    for (const char* folder : {"home/.local/share", "config", "etc/xdg", "cache", "runtime", "system"})
        QDir().mkpath(filePath(QString::fromLatin1(folder)));
    // The system's shared MIME database, without the rest of its data folder (no application of
    // the machine is offered).
    if (!QFile::link(QStringLiteral("/usr/share/mime"), filePath(QStringLiteral("system/mime")))) {
        setupError_ = QStringLiteral("cannot link the system's MIME database");
        return;
    }
    // Qt and GLib want a private runtime folder.
    QFile::setPermissions(filePath(QStringLiteral("runtime")), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                                     | QFileDevice::ExeOwner);
    // Builds the MIME cache in the session's share/mime from the package copied above, using the
    // session's environment; the desktop cache is rebuilt only when this step succeeds.
    setupError_ = runSetupStep(QStringLiteral("update-mime-database"), {filePath(QStringLiteral("share/mime"))});
    if (setupError_.isEmpty())
        setupError_ = runSetupStep(QStringLiteral("update-desktop-database"), {filePath(applications)});
}

QString DesktopSession::addDefaultApplication(const QString& desktopId, const QByteArray& entry,
                                              const QString& mimeType)
{
    // The entry goes into the data folder that XDG_DATA_DIRS lists first.
    write(applications + u'/' + desktopId, entry);
    // The list holds one line under its group, e.g. "text/plain=a.desktop".
    write(QStringLiteral("config/mimeapps.list"),
          "[Default Applications]\n" + mimeType.toUtf8() + '=' + desktopId.toUtf8() + '\n');
    // Returns this rebuild's error; setupError_ is left as it was.
    return runSetupStep(QStringLiteral("update-desktop-database"), {filePath(applications)});
}

QString DesktopSession::runSetupStep(const QString& program, const QStringList& arguments) const
{
    const ProcessResult result = run(program, arguments);
    if (result.exitCode == 0)
        return {};
    // A non-zero or -1 exit gives the program's name and its standard error text.
    return program + QStringLiteral(" failed: ") + QString::fromUtf8(result.standardError);
}

QProcessEnvironment DesktopSession::environment() const
{
    // The system environment is read only for PATH, DISPLAY and the session bus; everything else
    // starts empty, so none of the caller's other variables reach the programs.
    const QProcessEnvironment system = QProcessEnvironment::systemEnvironment();
    QProcessEnvironment environment;
    // The installed bin folder comes first, so its programs shadow same-named ones on the system
    // PATH.
    environment.insert(QStringLiteral("PATH"), installed(QStringLiteral("bin")) + u':' + system.value("PATH"));
    environment.insert(QStringLiteral("HOME"), filePath(QStringLiteral("home")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), filePath(QStringLiteral("home/.local/share")));
    // The session's share folder is searched before the folder holding only the MIME link, so no
    // desktop entry of the machine is found.
    environment.insert(QStringLiteral("XDG_DATA_DIRS"), filePath(QStringLiteral("share")) + u':' + filePath(QStringLiteral("system")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_CONFIG_DIRS"), filePath(QStringLiteral("etc/xdg")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), cacheHome());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), filePath(QStringLiteral("runtime")));
    // A fixed locale keeps the programs' messages and sorting the same on every machine.
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    // gio reads local files only; no virtual file system daemon is asked.
    environment.insert(QStringLiteral("GIO_USE_VFS"), QStringLiteral("local"));
    // xdg-open looks up the default application only where a display is named; nothing here
    // connects to it. The session bus, where there is one, is the caller's.
    environment.insert(QStringLiteral("DISPLAY"), system.value(QStringLiteral("DISPLAY"), QStringLiteral(":0")));
    // Copied only when set; otherwise the variable stays absent.
    if (system.contains(QStringLiteral("DBUS_SESSION_BUS_ADDRESS")))
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), system.value("DBUS_SESSION_BUS_ADDRESS"));
    return environment;
}
