// Tab and Shift+Tab in reading order for the windows that are not skinned (library, skins,
// settings, welcome, file info). Qt's own focus chain follows the order in which widgets were made
// or moved into the window, so a list made on first use, or a page reparented into a stack, lands
// after the toolbar, and a zero-size widget still takes the focus.
//
// Here a window names its blocks (for example sidebar, list, detail, search) and Tab walks the
// widgets that can take the focus from the keyboard, block by block; inside a block they go in
// reading order: rows from top to bottom (a widget whose vertical centre lies within a row joins
// it), each row from left to right. A widget takes part only while it is visible, enabled, not of
// zero size and has no focus proxy (its proxy takes part instead). After the last widget Tab goes
// back to the first.
//
// The owner calls move() from its focusNextPrevChild(), which Qt reaches from any descendant
// that holds the focus, and falls back to Qt's chain when move() answers false (the focus is
// outside the blocks). A window opens with the focus on the first widget of its chain.
//
// Main thread.
#pragma once

#include <QList>
#include <QWidget>

namespace Tavlen {

class ReadingFocusOrder {
public:
    // The widgets Tab visits, in order.
    static QList<QWidget*> chain(const QList<QWidget*>& blocks);
    // Moves the focus from the application's focus widget to the next (or previous) widget of the
    // chain; false when the focus is not on a widget of the chain or inside one.
    static bool move(const QList<QWidget*>& blocks, bool next);
    // Gives the first widget of the chain the focus when the window's focus is on none of the
    // blocks' widgets (a window shown for the first time, or a focus widget gone).
    static void focusFirstIfElsewhere(const QList<QWidget*>& blocks);
    // Whether the widget can take the focus from Tab now.
    static bool takesTabFocus(const QWidget& widget);
};

} // namespace Tavlen
