// The process entry's two set-up steps that come before the application object and right after
// it: the choice of Qt's platform plugin (pure, so it is tested as a table) and the application's
// names and version.
//
// Skinned windows place themselves, which a native Wayland client cannot do; so on a Wayland
// session with XWayland at hand the application asks Qt for its X11 plugin, unless the user chose
// a plugin. Without XWayland Qt's own choice stands and one warning says what is lost.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

class QApplication;

namespace Tavlen {

struct PlatformChoice {
    // The value to set under QT_QPA_PLATFORM; none leaves the environment as it is.
    std::optional<QString> platform;
    // One line to log as a warning; none when all is well.
    std::optional<QString> warning;

    friend bool operator==(const PlatformChoice&, const PlatformChoice&) = default;
};

// `environment`: the variables the process was started with; `arguments`: its argv, program
// name first.
PlatformChoice chooseQtPlatform(const QHash<QString, QString>& environment, const QStringList& arguments);

class TavlenApp {
public:
    // Applies chooseQtPlatform to the process's own environment and arguments.
    static void choosePlatform(int argc, char** argv);
    // Application name "co.quorbel.tavlen", desktop file name "co.quorbel.tavlen", the build's
    // version. No display name: Qt 6.4's X11 and Wayland back ends append it to every window
    // title ("Skins — Tavlen"), and the windows' own titles stand as they are.
    static void describe(QApplication& application);
};

} // namespace Tavlen
