/*
 * Builds skin window controllers that all share the rig's model, desktop and clock. Each
 * controller gets a RecordingRoot as its root view. Its playlist overlays are bare widgets, and
 * their setters only store the values they receive as properties for tests to read.
 */
#include "WindowTestRig.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>

namespace TavlenTests {

void RecordingRoot::mousePressEvent(QMouseEvent* event)
{
    presses.append(event->button());
    event->accept();
}

void RecordingRoot::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Opaque white gives tests a known colour wherever the root view shows through.
    painter.fillRect(rect(), Qt::white);
}

std::unique_ptr<Tavlen::SkinWindowController> WindowTestRig::make(Tavlen::SkinWindowKind kind)
{
    // The setters record their argument as a dynamic property on the resize widget, so
    // setScale(2.0) leaves overlayScale at 2.0 and setWidthOnly(true) leaves widthOnly at true.
    Tavlen::SkinWindowController::PlaylistOverlayFactory overlays = [](QWidget* parent) {
        Tavlen::SkinWindowController::PlaylistOverlays result;
        result.list = new QWidget(parent);
        result.resize = new QWidget(parent);
        result.setWidthOnly = [resize = result.resize](bool on) {
            resize->setProperty("widthOnly", on);
        };
        result.setScale = [resize = result.resize](double scale) {
            resize->setProperty("overlayScale", scale);
        };
        return result;
    };
    return std::make_unique<Tavlen::SkinWindowController>(
        kind, model.state,
        [](Tavlen::SkinWindowController&) -> QWidget* { return new RecordingRoot(); }, desktop,
        clock, overlays);
}

RecordingRoot& WindowTestRig::root(const Tavlen::SkinWindowController& controller)
{
    // The cast holds only for controllers built by make, because its root factory always creates a
    // RecordingRoot.
    return *static_cast<RecordingRoot*>(controller.rootView());
}

void WindowTestRig::settle()
{
    QCoreApplication::processEvents();
}

} // namespace TavlenTests
