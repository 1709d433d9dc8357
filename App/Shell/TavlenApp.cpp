/*
 * Runs once before the QApplication exists and once after. choosePlatform turns the process's
 * environment and argv into inputs for the pure chooseQtPlatform, then applies the result by
 * setting QT_QPA_PLATFORM and logging any warning. describe names the application. choosePlatform
 * must come first, because Qt reads the platform variable when the application object is created.
 */
#include "TavlenApp.h"

#include "System/AppLog.h"

#include "Support/AppPaths.h"

#include <QApplication>
#include <QProcessEnvironment>


#ifndef TAVLEN_VERSION
// Builds that don't define TAVLEN_VERSION still compile; the application version is then empty.
#define TAVLEN_VERSION ""
#endif

namespace Tavlen {

PlatformChoice chooseQtPlatform(const QHash<QString, QString>& environment, const QStringList& arguments)
{
    // WAYLAND_DISPLAY and DISPLAY count as unset when empty. QT_QPA_PLATFORM below counts as a
    // user choice if it is merely present.
    const auto isSet = [&](const QString& name) { return !environment.value(name).isEmpty(); };
    bool platformArgument = false;
    // argv[0] is skipped. Both "-platform name" and "-platform=name" count as a user choice.
    for (const QString& argument : arguments.mid(1))
        platformArgument = platformArgument || argument == QStringLiteral("-platform")
            || argument.startsWith(QStringLiteral("-platform="));
    if (platformArgument || environment.contains(QStringLiteral("QT_QPA_PLATFORM")))
        return {};
    // With WAYLAND_DISPLAY=wayland-0, DISPLAY=:0 and no -platform, the result is {"xcb", none};
    // the same without DISPLAY gives {none, warning}; an X11-only session gives {none, none}.
    const bool wayland = isSet(QStringLiteral("WAYLAND_DISPLAY"))
        || environment.value(QStringLiteral("XDG_SESSION_TYPE")) == QStringLiteral("wayland");
    if (!wayland)
        return {};
    if (!isSet(QStringLiteral("DISPLAY")))
        return {std::nullopt,
                QStringLiteral("Wayland session without XWayland (no DISPLAY): skinned windows cannot place "
                               "themselves")};
    return {QStringLiteral("xcb"), std::nullopt};
}

void TavlenApp::choosePlatform(int argc, char** argv)
{
    QHash<QString, QString> environment;
    const QProcessEnvironment system = QProcessEnvironment::systemEnvironment();
    // Copied into a QHash so chooseQtPlatform depends on no process state and can be fed made-up
    // tables.
    for (const QString& name : system.keys())
        environment.insert(name, system.value(name));
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const PlatformChoice choice = chooseQtPlatform(environment, arguments);
    if (choice.platform)
        qputenv("QT_QPA_PLATFORM", choice.platform->toUtf8());
    if (choice.warning)
        qCWarning(lcApp).noquote() << *choice.warning;
}

void TavlenApp::describe(QApplication& application)
{
    application.setApplicationName(Support::AppPaths::identifier());
    application.setDesktopFileName(QStringLiteral("co.quorbel.tavlen"));
    application.setApplicationVersion(QStringLiteral(TAVLEN_VERSION));
}

} // namespace Tavlen
