// The programs as the "quicklook" install component lays them out (the QuickLook.install fixture
// installs it before the tests), run the way a file manager runs them: the installed bin folder
// first on PATH, no DISPLAY or WAYLAND_DISPLAY, QT_QPA_PLATFORM asking for X11 and a private
// runtime folder as a desktop session has.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

struct ProgramResult {
    int exitCode = -1;
    QByteArray standardOutput;
    QByteArray standardError;
};

class InstalledPrograms {
public:
    // A path below the install prefix, e.g. "share/thumbnailers/tavlen.thumbnailer".
    static QString path(const QString& relative);

    // Runs a program of the installed bin folder by name; `variables` are set over the
    // environment described above (PATH included: the program is looked up on the PATH it gets).
    static ProgramResult run(const QString& program, const QStringList& arguments,
                             const QHash<QString, QString>& variables = {});

    // Reads Exec from the installed tavlen.thumbnailer, substitutes %s, %i and %o and runs it.
    static ProgramResult thumbnail(const QString& size, const QString& input,
                                   const QString& output);
};
