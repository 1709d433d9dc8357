/*
 * Runs programs of the install tree the way a file manager would: the install's bin folder comes
 * first on PATH, there is no display, and a fresh runtime folder is set. run looks the program up
 * on that PATH, waits up to two minutes and collects its exit code and output. thumbnail reads the
 * Exec line of the installed thumbnailer entry, fills in its placeholders and hands the result to
 * run.
 */
#include "InstalledPrograms.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>

QString InstalledPrograms::path(const QString& relative)
{
    // The prefix is a string literal, joined with the slash at compile time.
    return QStringLiteral(QUICKLOOK_INSTALL_PREFIX "/") + relative;
}

ProgramResult InstalledPrograms::run(const QString& program, const QStringList& arguments,
                                     const QHash<QString, QString>& variables)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("PATH", path("bin") + u':' + environment.value("PATH"));
    environment.remove("DISPLAY");
    environment.remove("WAYLAND_DISPLAY");
    // With DISPLAY and WAYLAND_DISPLAY removed, the xcb platform has no display to connect to, so
    // only a program that forces a platform of its own can start.
    environment.insert("QT_QPA_PLATFORM", "xcb");
    // A desktop session has a private runtime folder; without one Qt warns on stderr.
    const QTemporaryDir runtime;
    environment.insert("XDG_RUNTIME_DIR", runtime.path());
    // The caller's variables are inserted last, so they override any of the ones set above.
    for (auto it = variables.cbegin(); it != variables.cend(); ++it)
        environment.insert(it.key(), it.value());
    const QString searchPath = environment.value("PATH");

    ProgramResult result;
    const QString executable
        = QStandardPaths::findExecutable(program, searchPath.split(u':', Qt::SkipEmptyParts));
    if (executable.isEmpty()) {
        result.standardError = "not found on PATH: " + program.toUtf8();
        return result;
    }
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(executable, arguments);
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        result.standardError = "did not finish: " + program.toUtf8();
        return result;
    }
    // A program that ended abnormally, such as by a signal, gets -1 instead of the exit code Qt
    // reports.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.standardOutput = process.readAllStandardOutput();
    result.standardError = process.readAllStandardError();
    return result;
}

ProgramResult InstalledPrograms::thumbnail(const QString& size, const QString& input,
                                           const QString& output)
{
    QFile entry(path("share/thumbnailers/tavlen.thumbnailer"));
    if (!entry.open(QIODevice::ReadOnly))
        return {-1, {}, "no installed tavlen.thumbnailer"};
    QString exec;
    for (const QByteArray& line : entry.readAll().split('\n')) {
        // The last Exec= line wins; a file with none leaves exec empty, which gives the "no Exec
        // line" result.
        if (line.startsWith("Exec="))
            exec = QString::fromUtf8(line.mid(5));
    }
    // Splits on spaces without any quoting; the placeholders are replaced after the split, so a
    // size, input or output that contains a space still stays one word.
    QStringList words = exec.split(u' ', Qt::SkipEmptyParts);
    if (words.isEmpty())
        return {-1, {}, "no Exec line"};
    for (QString& word : words) {
        if (word == u"%s")
            word = size;
        else if (word == u"%i")
            word = input;
        else if (word == u"%o")
            word = output;
    }
    const QString program = words.takeFirst();
    return run(program, words);
}
