// The pressed-once flag that several title-bar buttons share (the equalizer's title bar): once
// any member was pressed, all draw their normal sprites. Members repaint on changed().
#pragma once

#include <QObject>

namespace Tavlen {

class TitleBarButtonGroup : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    bool isClicked() const { return clicked_; }
    // Notifies only on a change.
    void setClicked(bool clicked);

Q_SIGNALS:
    void changed();

private:
    bool clicked_ = false;
};

} // namespace Tavlen
