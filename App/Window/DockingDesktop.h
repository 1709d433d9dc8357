// The docking coordinator's port onto the screens and the window stack: which screens there are
// (available geometries in Qt's global coordinates, primary first), a signal when any of that
// changes, and raising a window. QtDockingDesktop serves it from QGuiApplication; tests use a
// fake with a settable screen list and a raise log. Main thread only.
#pragma once

#include <QList>
#include <QObject>
#include <QRect>

#include <optional>

class QWidget;

namespace Tavlen {

class DockingDesktop : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Each screen's available geometry (without panels and docks), the primary screen first;
    // empty without screens.
    virtual QList<QRect> screens() const = 0;
    // The primary screen's full geometry; none without screens.
    virtual std::optional<QRect> primaryGeometry() const = 0;
    // Asks for the window to stand in front of the application's other windows. On X11 this is a
    // request the window manager may refuse.
    virtual void raise(QWidget& window) = 0;

Q_SIGNALS:
    // A screen came or went, the primary screen changed, or an available geometry changed. May
    // come in bursts.
    void changed();
};

} // namespace Tavlen
