// Keeps the keyboard on a modal dialog. Qt's xcb platform (6.4) asks for the focus of any window
// the pointer presses in, also of a window that a modal dialog blocks; without a window manager
// nothing refuses it, and the keys typed next go to the blocked window, which drops them, while
// the dialog waits. When a window that the topmost modal dialog blocks becomes the focus window,
// this hands the activation back to the dialog. Under a window manager the manager already gives
// the focus of such a window to its modal dialog, and this has nothing to do.
//
// One for the application, made after the QApplication. Main thread.
#pragma once

#include <QObject>

class QWindow;

namespace Tavlen {

class ModalFocusKeeper final : public QObject {
    Q_OBJECT

public:
    explicit ModalFocusKeeper(QObject* parent = nullptr);

private:
    void follow(QWindow* focused);
};

} // namespace Tavlen
