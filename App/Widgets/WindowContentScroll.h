// The content of an ordinary window that may have to be smaller than its content's minimum size
// (a small or highly scaled screen): a frameless scroll area that gives the content the whole
// window where it fits, so nothing shows of it, and scrolls where the window is smaller. Its size
// hints are the content's, so the window keeps the content's minimum until someone sets a smaller
// one (WindowPlacer, to fit the screen). The area takes no focus of its own and brings into view
// the control the focus moves to.
//
// Main thread.
#pragma once

#include <QScrollArea>

namespace Tavlen {

class WindowContentScroll final : public QScrollArea {
    Q_OBJECT

public:
    // Takes `content` as its widget (none: set one with setWidget).
    explicit WindowContentScroll(QWidget* content, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
};

} // namespace Tavlen
