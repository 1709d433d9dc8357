/*
 * Closes a top-level window on Ctrl+W through a window-context shortcut and, on request, on a bare
 * Esc through an event filter on the window itself; the shortcut and filter are children of the
 * window.
 */
#include "Widgets/WindowClosingKeys.h"

#include <QKeyEvent>
#include <QShortcut>
#include <QWidget>

namespace Tavlen {

WindowClosingKeys::WindowClosingKeys(QWidget& window)
    : QObject(&window), window_(window)
{
}

void WindowClosingKeys::install(QWidget& window, Keys keys)
{
    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_W), &window);
    shortcut->setContext(Qt::WindowShortcut);
    // The window is the connection's context, so the connection ends when the window goes.
    QObject::connect(shortcut, &QShortcut::activated, &window, &QWidget::close);
    if (keys == Keys::closeShortcutAndEscape)
        window.installEventFilter(new WindowClosingKeys(window));
}

bool WindowClosingKeys::eventFilter(QObject* watched, QEvent* event)
{
    // A key press reaches the window itself only when no child took it.
    if (watched == &window_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Shift+Esc or any other modified Esc is passed on.
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            window_.close();
            // Consumed, so no one else sees the Esc that closed the window.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace Tavlen
