// What a title-bar drag strip tells its window's controller. Positions are frame origins in Qt's
// global coordinates (y downwards). Called on the main thread from mouse-event handling.
#pragma once

#include <QPoint>

namespace Tavlen {

class TitleBarDragging {
public:
    virtual ~TitleBarDragging() = default;

    // A press that is not the second click of a double click.
    virtual void dragBegan() = 0;
    // Every move with a button held: the window origin at the press plus the mouse's travel since.
    virtual void dragMoved(QPoint proposedOrigin) = 0;
    // Every release.
    virtual void dragEnded() = 0;
    // The second press of a double click (no dragBegan for it).
    virtual void titleBarDoubleClicked() = 0;
};

} // namespace Tavlen
