// The docking desktop of the running application: QGuiApplication's screens (Qt keeps the
// primary first) and QWidget::raise.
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
    void raise(QWidget& window) override;

private:
    void watch(QScreen* screen);
};

} // namespace Tavlen
