// The keys that close an ordinary window: Ctrl+W, and Esc when no part of the window uses it.
// Esc closes the window only when the key reaches the window unanswered: a menu, a pop-up or a
// completion list that holds the keyboard takes it first and closes itself, and a view that uses
// Esc (an editor, a dialog of its own) keeps it. Ctrl+W is a shortcut of the window, so it works
// whichever child has the focus, and not while a pop-up holds the keyboard.
//
// Main thread.
#pragma once

#include <QObject>

class QWidget;

namespace Tavlen {

class WindowClosingKeys final : public QObject {
    Q_OBJECT

public:
    enum class Keys {
        // Ctrl+W only: a window whose Esc stays with its views.
        closeShortcut,
        // Ctrl+W and Esc.
        closeShortcutAndEscape,
    };

    // Installs the keys on the top-level `window`; they live as long as it does.
    static void install(QWidget& window, Keys keys = Keys::closeShortcutAndEscape);

protected:
    // QObject
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit WindowClosingKeys(QWidget& window);

    QWidget& window_;
};

} // namespace Tavlen
