#include "Window/SkinWindow.h"

#include "Window/SkinShapeView.h"

#include "SkinKit/Menus/WinampHotkeys.h"

#include "Widgets/WindowClosingKeys.h"

#include <QEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWindow>

namespace Tavlen {

SkinWindow::SkinWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowMinimizeButtonHint)
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    // The window shows the skin's pixels only: where no view draws (a sheet smaller than the
    // window), it is transparent, never the toolkit's window colour. Set before the native
    // window exists, which then gets a visual with alpha where the display has one.
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::StrongFocus);
    // The skinned windows have no title bar; the desktop's task list and window switcher name
    // them after the player until their controller names each (SkinWindowKind::windowTitle).
    setWindowTitle(QStringLiteral("Tavlen"));
    // The QWindow exists from here on, so the filter sees the very first press.
    create();
    watchWindowHandle();
    // Ctrl+W closes as the close button does; Esc stays with the skin's views.
    WindowClosingKeys::install(*this, WindowClosingKeys::Keys::closeShortcut);
}

SkinWindow::~SkinWindow() = default;

void SkinWindow::setShapeView(SkinShapeView* shape)
{
    shape_ = shape;
}

void SkinWindow::performClose()
{
    close();
}

void SkinWindow::performMiniaturize()
{
    showMinimized();
}

bool SkinWindow::event(QEvent* event)
{
    // Changing window flags (always on top) may give the widget a new QWindow.
    if (event->type() == QEvent::WinIdChange || event->type() == QEvent::Show)
        watchWindowHandle();
    return QWidget::event(event);
}

void SkinWindow::keyPressEvent(QKeyEvent* event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if ((event->key() == Qt::Key_Menu && modifiers == Qt::NoModifier)
        || (event->key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier)) {
        event->accept();
        Q_EMIT menuKeyPressed();
        return;
    }
    const std::optional<SkinKit::WinampHotkey> hotkey = SkinKit::WinampHotkeys::hotkey(
        static_cast<Qt::Key>(event->key()), event->text(), event->modifiers(),
        event->isAutoRepeat());
    if (hotkey) {
        Q_EMIT hotkeyPressed(*hotkey);
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool SkinWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == watchedHandle_ && handleWindowEvent(event))
        return true;
    return QWidget::eventFilter(watched, event);
}

void SkinWindow::watchWindowHandle()
{
    QWindow* handle = windowHandle();
    if (handle == watchedHandle_)
        return;
    if (watchedHandle_)
        watchedHandle_->removeEventFilter(this);
    watchedHandle_ = handle;
    if (handle)
        handle->installEventFilter(this);
}

bool SkinWindow::handleWindowEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto& mouse = static_cast<const QMouseEvent&>(*event);
        const bool metaClick = mouse.button() == Qt::LeftButton
                               && mouse.modifiers().testFlag(Qt::MetaModifier);
        if ((mouse.button() == Qt::RightButton || metaClick) && takesRightPresses_) {
            Q_EMIT rightMouseDown(mouse.globalPosition().toPoint());
            return true;
        }
        if (mouse.button() == Qt::LeftButton)
            Q_EMIT leftMouseDown();
        return false;
    }
    case QEvent::MouseMove:
        if (shape_)
            shape_->pointerMoved(static_cast<const QMouseEvent&>(*event).position());
        return false;
    case QEvent::Enter:
        if (shape_)
            shape_->pointerEntered(static_cast<const QEnterEvent&>(*event).position());
        return false;
    case QEvent::Leave:
        if (shape_)
            shape_->pointerExited();
        return false;
    default:
        return false;
    }
}

} // namespace Tavlen
