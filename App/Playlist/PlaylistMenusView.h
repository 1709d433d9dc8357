// The five button menus of the playlist window's bottom bar (add, remove, selection, misc, list),
// over the playlist model's openMenu. Its widgets are children of the window view, made after
// every other layer, back to front:
//
//   the click catcher   the whole window, only while a menu is open; a click only closes it
//   for each menu       open: its side bar sprite (no input) and one SpriteButton per entry over
//                       the entry's 22 × 18 rectangle, "_SELECTED" while hovered; a click runs it
//                       closed: an invisible 22 × 18 button at menuButton(m) that opens m
//
// hovered is the view's one state: entering an entry sets it, leaving clears it only when it
// still names that entry. run(action) does the entry's action, then clears hovered and openMenu;
// removeMisc has no action of its own.
#pragma once

#include "SkinWidgets/SkinViewEnvironment.h"

#include "SkinKit/Layout/PlaylistLayout.h"
#include "SkinKit/Skin.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <array>
#include <optional>

class QWidget;

namespace Tavlen {

class SpriteButton;
class SpriteImage;

class PlaylistMenusView : public QObject {
    Q_OBJECT

public:
    // The widgets are made in `parent` (the window view).
    PlaylistMenusView(const SkinKit::Skin& skin, SkinViewEnvironment environment, double scale, QWidget* parent);

    const std::optional<QString>& hovered() const { return hovered_; }
    QWidget* catcher() const { return catcher_; }
    SpriteButton* menuButton(SkinKit::PlaylistLayout::Menu menu) const;
    SpriteImage* menuBar(SkinKit::PlaylistLayout::Menu menu) const;
    // The entry's button, by its plain sprite name.
    SpriteButton* entry(const QString& sprite) const { return entries_.value(sprite); }

    // The entry's action, then hovered none and openMenu none.
    void run(SkinKit::PlaylistLayout::MenuAction action);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct MenuWidgets {
        SpriteButton* button = nullptr;
        SpriteImage* bar = nullptr;
        QList<SpriteButton*> entries;
    };

    void follow();
    void followSteps();
    void setHovered(std::optional<QString> hovered);
    void addURL();

    SkinViewEnvironment environment_;
    PlayerModel& model_;
    QWidget* catcher_;
    std::array<MenuWidgets, 5> menus_;
    QHash<QString, SpriteButton*> entries_;
    std::optional<QString> hovered_;
};

} // namespace Tavlen
