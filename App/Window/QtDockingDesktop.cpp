/*
 * Reports the Qt screens to the docking code and emits changed when a screen is added, is removed,
 * becomes primary or changes its available area. Raise and restack requests go to the X display
 * when X11Stacking finds one, and QWidget::raise is the fallback for clicks.
 */
#include "Window/QtDockingDesktop.h"

#include "Window/X11Stacking.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace Tavlen {

QtDockingDesktop::QtDockingDesktop(QObject* parent) : DockingDesktop(parent)
{
    auto* app = qGuiApp;
    // The new screen is watched before changed is emitted, so later changes to its available area
    // are reported too.
    connect(app, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
        watch(screen);
        Q_EMIT changed();
    });
    connect(app, &QGuiApplication::screenRemoved, this, &DockingDesktop::changed);
    connect(app, &QGuiApplication::primaryScreenChanged, this, &DockingDesktop::changed);
    for (QScreen* screen : QGuiApplication::screens())
        watch(screen);
}

QList<QRect> QtDockingDesktop::screens() const
{
    QList<QRect> result;
    for (const QScreen* screen : QGuiApplication::screens())
        result.append(screen->availableGeometry());
    return result;
}

// Takes the first screen as primary and returns its full geometry, not the available area that
// screens() reports.
std::optional<QRect> QtDockingDesktop::primaryGeometry() const
{
    const QList<QScreen*> all = QGuiApplication::screens();
    if (all.isEmpty())
        return std::nullopt;
    return all.first()->geometry();
}

void QtDockingDesktop::raiseClicked(QWidget& window)
{
    const std::optional<X11Stacking> x11 = X11Stacking::ofApplication();
    // When the X display manages the window, nothing is raised here; otherwise the widget raises
    // itself.
    if (x11 && x11->isManaged(window))
        return;
    window.raise();
}

void QtDockingDesktop::stack(QWidget& window, QWidget& reference, Place place)
{
    if (const std::optional<X11Stacking> x11 = X11Stacking::ofApplication())
        x11->restack(window, reference, place == Place::above ? X11Stacking::Place::above : X11Stacking::Place::below);
}

void QtDockingDesktop::watch(QScreen* screen)
{
    connect(screen, &QScreen::availableGeometryChanged, this, &DockingDesktop::changed);
}

} // namespace Tavlen
