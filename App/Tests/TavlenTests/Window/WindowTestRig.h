// A skinned-window test setup: the fake model and desktop, a manual clock for the cursor timers,
// and controllers whose root view records the presses it gets and paints opaque white.
#pragma once

#include "WindowTestDoubles.h"

#include "Window/SkinWindowController.h"

#include "Support/ManualClock.h"

#include <QWidget>

#include <memory>

namespace TavlenTests {

class RecordingRoot : public QWidget {
public:
    using QWidget::QWidget;

    QList<Qt::MouseButton> presses;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

struct WindowTestRig {
    FakeWindowModel model;
    FakeDockingDesktop desktop;
    Support::ManualClock clock;

    std::unique_ptr<Tavlen::SkinWindowController> make(Tavlen::SkinWindowKind kind);
    // The root view of a controller made here.
    static RecordingRoot& root(const Tavlen::SkinWindowController& controller);
    // Runs the queued calls posted so far (model-change layouts, left-press hooks).
    static void settle();
};

} // namespace TavlenTests
