// The "Skins" menu: one QAction per item, owned here, each with an application-wide shortcut, so
// the menu bars, the skinned main menu and every top-level window share them:
//
//   Skin Library… Ctrl+K → openWindow("skins") | — | Next Skin Ctrl+] | Previous Skin Ctrl+[ |
//   Random Skin Ctrl+Shift+R
//
// The three steps call the library browser model's next(), previous(), random() and are enabled
// exactly while its canNavigate holds, followed live (and again before a menu shows).
//
// Main thread. The player model outlives the commands.
#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class QAction;
class QMenu;
class QWidget;

namespace Tavlen {

class PlayerModel;

class SkinsCommands final : public QObject {
    Q_OBJECT

public:
    SkinsCommands(PlayerModel& model, std::function<void(const QString&)> openWindow, QObject* parent = nullptr);

    // A new menu titled "Skins" over the shared actions; the caller owns it.
    QMenu* makeMenu(QWidget* parent = nullptr);
    // The items in menu order; a null entry stands for the separator.
    const QList<QAction*>& items() const { return items_; }
    // Every action, the separator left out.
    QList<QAction*> actions() const;
    void refresh();

private:
    QAction* add(const QString& title, const QKeySequence& shortcut, std::function<void()> run);

    PlayerModel& model_;
    std::function<void(const QString&)> openWindow_;
    QList<QAction*> items_;
    QList<QAction*> steps_;
};

} // namespace Tavlen
