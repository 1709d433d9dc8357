// Pointer and keyboard input as a person gives it: XTest events through xdotool, so they reach
// the program the way a real mouse and keyboard do. Without a window manager nothing gives a
// window the keyboard focus on a click, so focus() does what the desktop would.
#pragma once

#include <QPoint>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace TavlenEndToEnd {

class XInput {
public:
    static bool available();

    static void click(QPoint screen);
    static void rightClick(QPoint screen);
    static void doubleClick(QPoint screen);
    // Presses the left button at `from`, moves through a few steps to `to`, and releases.
    static void drag(QPoint from, QPoint to);
    static void focus(std::uint32_t window);
    // One key combination in xdotool's naming: "ctrl+q", "z", "Escape".
    static void key(const QString& combination);
    // Types the text key by key into the window that has the keyboard.
    static void type(const QString& text);

private:
    static void run(const QStringList& arguments);
};

} // namespace TavlenEndToEnd
