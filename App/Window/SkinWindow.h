// The frameless top-level window of a skinned window (main, equalizer, playlist). It has no
// title bar or frame of its own; it turns raw presses and key presses into signals for its
// controller. The Menu key and Shift+F10 ask for the menu a right click opens; Ctrl+W
// closes the window as its close button does. Presses are seen at the QWindow (an event filter on windowHandle()), before Qt
// picks the child widget that gets them, so its controller sees every press on the window whichever view
// lies under it. Closing only hides the window (WA_DeleteOnClose stays off): the same window
// comes back when it is shown again. Its background is transparent: it shows what its views draw
// and nothing else.
#pragma once

#include "SkinKit/Menus/WinampHotkey.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QMouseEvent;
class QWindow;

namespace Tavlen {

class SkinShapeView;

class SkinWindow : public QWidget {
    Q_OBJECT

public:
    explicit SkinWindow(QWidget* parent = nullptr);
    ~SkinWindow() override;

    // While on, right presses and Meta+left presses (the classic control-click) go to
    // rightMouseDown before dispatch and no view sees them; off at first.
    void setTakesRightPresses(bool takes) { takesRightPresses_ = takes; }

    // The view that takes the pointer feed (moves, enter, leave) of this window; set by the
    // controller.
    void setShapeView(SkinShapeView* shape);

    // Window commands for a window without buttons: close (hide) and minimize.
    void performClose();
    void performMiniaturize();

Q_SIGNALS:
    // Emitted for every left press before it is dispatched (the controller brings the docked
    // group forward), so whatever the press opens (a pop-up, a dialog, a window) comes after it
    // and stands in front.
    void leftMouseDown();
    // A right press or Meta+left press taken while setTakesRightPresses is on, at its place on
    // the screen.
    void rightMouseDown(const QPoint& globalPosition);
    // Key presses that are skin hotkeys.
    void hotkeyPressed(SkinKit::WinampHotkey hotkey);
    // The Menu key or Shift+F10: the keyboard's way to the window's menu.
    void menuKeyPressed();

protected:
    // QWidget
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // QObject
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchWindowHandle();
    bool handleWindowEvent(QEvent* event);

    QPointer<QWindow> watchedHandle_;
    QPointer<SkinShapeView> shape_;
    bool takesRightPresses_ = false;
};

} // namespace Tavlen
