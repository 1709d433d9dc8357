// Opens a local file with the desktop's default application for its type, through xdg-open, and
// says so when none could be started. xdg-open reports that by its exit status (3: no tool for the
// file, 4: the action failed); QDesktopServices::openUrl, which also starts xdg-open, answers only
// whether xdg-open itself started, so a bare X server with no browser set for text/html opened
// nothing and said nothing.
//
// Outside a desktop environment xdg-open runs the application it finds in the foreground and ends
// with it, so a run may last as long as the browser: a run still going when the opener goes is let
// go, never killed. The program's standard output is discarded, its errors go to the player's own.
//
// Main thread.
#pragma once

#include <QObject>
#include <QString>

#include <functional>

namespace Tavlen {

class DefaultAppOpener final : public QObject {
    Q_OBJECT

public:
    // `program` is run with the file's URL ("file:///…", fully encoded) as its one argument;
    // tests give one of their own.
    explicit DefaultAppOpener(QString program = QStringLiteral("xdg-open"), QObject* parent = nullptr);
    ~DefaultAppOpener() override;

    // Starts the program for `path`; `failed` is called later on the main thread with a short
    // reason when the program could not start, crashed or ended with another status than 0, and
    // never after a run that succeeded or is still going when the opener goes.
    void open(const QString& path, std::function<void(const QString& reason)> failed);

private:
    QString program_;
};

} // namespace Tavlen
