// Puts the application's ordinary windows (library, skins, settings, welcome, file info, about)
// where WindowPlacement says, clear of the player's shown skinned windows, the first time each
// shows in a run: on the available area of the main window's screen (the primary screen's while
// it has none), with the window's size as it shows. After that a window keeps its place, where
// the user moved it included, until the run ends.
//
// Main thread.
#pragma once

#include <QList>
#include <QObject>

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
    void place(QWidget& window) const;

    std::function<QList<QWidget*>()> playerWindows_;
};

} // namespace Tavlen
