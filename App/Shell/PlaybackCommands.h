// The "Playback" menu of the menu bars and the skinned main menus: one QAction per item, owned
// here and shared by every menu made, each with an application-wide shortcut, so a shortcut is
// registered once and works from every window. Enable rules and check marks follow the model:
// they are recomputed on the model's change signals and before a menu shows.
//
//   Library (Ctrl+L) | Previous Play Pause Stop Next (Meta+Ctrl+Z Space C V B) | Seek
//   Back/Forward 5 Seconds (Meta+Ctrl+Comma/Period) | Volume Up/Down (Meta+Ctrl+PgUp/PgDown) |
//   Shuffle, Repeat (Meta+Ctrl+S/T, checkable) | Save Queue as Playlist… (none), Favorite Current
//   Track (Meta+Ctrl+L)
//
// Meta is the Super key. Its combinations with Ctrl are those GNOME and KDE Plasma leave free by
// default: Plasma takes Meta+Ctrl+arrows (switching desktops) and Meta+Ctrl+X and R (clipboard
// actions), so Play, Repeat, seeking and volume use other keys. The skin's main menu shows the
// same keys.
//
// Main thread.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QAction;
class QMenu;
class QWidget;

namespace Tavlen {

class PlayerModel;

class PlaybackCommands final : public QObject {
    Q_OBJECT

public:
    // The model must outlive this object.
    explicit PlaybackCommands(PlayerModel& model, QObject* parent = nullptr);

    // A new menu titled "Playback" over the shared actions; the caller owns it.
    QMenu* makeMenu(QWidget* parent = nullptr);
    // The items in menu order; a null entry stands for a separator.
    const QList<QAction*>& items() const { return items_; }
    // Recomputes every enable rule and check mark.
    void refresh();

Q_SIGNALS:
    // "Library" was chosen; the shell opens the library window.
    void libraryRequested();

private:
    QAction* add(const QString& title, const QKeySequence& shortcut);

    PlayerModel& model_;
    QList<QAction*> items_;
    QAction* seekBack_ = nullptr;
    QAction* seekForward_ = nullptr;
    QAction* shuffle_ = nullptr;
    QAction* repeat_ = nullptr;
    QAction* saveQueue_ = nullptr;
    QAction* favorite_ = nullptr;
};

} // namespace Tavlen
