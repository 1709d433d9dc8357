// The docking coordinator's port onto the screens and the window stack: which screens there are
// (available geometries in Qt's global coordinates, primary first), a signal when any of that
// changes, bringing a clicked window to the front and ordering one window directly above or below
// another. QtDockingDesktop serves it from QGuiApplication and the X display; tests use a fake
// with a settable screen list and a log of the stacking calls. Main thread only.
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
    enum class Place { above, below };

    using QObject::QObject;

    // Each screen's available geometry (without panels and docks), the primary screen first;
    // empty without screens.
    virtual QList<QRect> screens() const = 0;
    // The primary screen's full geometry; none without screens.
    virtual std::optional<QRect> primaryGeometry() const = 0;
    // Brings a window the user has just pressed on to the front, as a desktop does with every
    // click. Where a window manager handles the click it has done so already, and this does
    // nothing.
    virtual void raiseClicked(QWidget& window) = 0;
    // Orders `window` directly above or below `reference` and leaves every other window where it
    // stands, so no window that was in front of both comes behind them.
    virtual void stack(QWidget& window, QWidget& reference, Place place) = 0;

Q_SIGNALS:
    // A screen came or went, the primary screen changed, or an available geometry changed. May
    // come in bursts.
    void changed();
};

} // namespace Tavlen
