// Puts the application's ordinary windows (library, skins, settings, welcome, file info, about)
// where WindowPlacement says, clear of the player's shown skinned windows, the first time each
// shows in a run: on the available area of the main window's screen (the primary screen's while
// it has none), with the window's size as it shows, cut to what fits on that area with a frame
// around it (WindowFit). After that a window keeps its place, where the user moved it included,
// until the run ends.
//
// A window manager frames a window only as it maps, so the first fit counts an assumed frame. Once
// the window is exposed it is fitted again from the size it wanted (growing back what the
// assumption took too much) and moved onto the area where its frame ends past it; and once more
// when the window manager has framed it (WindowFraming), which on a busy machine comes after the
// expose.
//
// Main thread.
#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSize>

#include <functional>

class QWidget;

namespace Tavlen {

class WindowPlacer final : public QObject {
    Q_OBJECT

public:
    // `playerWindows` gives the player's skinned windows, the main window first (null for one not
    // built yet); those shown and not minimized count.
    explicit WindowPlacer(std::function<QList<QWidget*>()> playerWindows, QObject* parent = nullptr);

    // Places `window` as it shows for the first time; a window already shown keeps its place.
    void placeOnFirstShow(QWidget& window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Framing {
        QPointer<QWidget> window;
        QSize wanted;
    };

    void place(QWidget& window);
    // The window fitted again with the frame it got, and kept on the area.
    static void reframe(QWidget& window, QSize wanted);
    // Gives `window` `size`, also where its size is fixed.
    static void resize(QWidget& window, QSize size);

    std::function<QList<QWidget*>()> playerWindows_;
    // Placed windows waiting for their first expose, by their native window.
    QHash<QObject*, Framing> framing_;
};

} // namespace Tavlen
