// The docking desktop of the running application: QGuiApplication's screens (Qt keeps the
// primary first) and the stacking of the X display (X11Stacking). On another platform (offscreen)
// a clicked window is raised with QWidget::raise and nothing is ordered relative to another.
#pragma once

#include "Window/DockingDesktop.h"

class QScreen;

namespace Tavlen {

class QtDockingDesktop final : public DockingDesktop {
    Q_OBJECT

public:
    explicit QtDockingDesktop(QObject* parent = nullptr);

    // DockingDesktop
    QList<QRect> screens() const override;
    std::optional<QRect> primaryGeometry() const override;
    void raiseClicked(QWidget& window) override;
    void stack(QWidget& window, QWidget& reference, Place place) override;

private:
    void watch(QScreen* screen);
};

} // namespace Tavlen
