// The look of the 9 x 9 title-bar buttons: the pressed sprite while held; when not held, the
// normal sprite once the button (or, with a group, any member of the group) has been pressed, or
// from the start with showsBeforeClick; else nothing, so the title bar of the background shows.
// The own pressed-once flag lasts as long as the style; clearClicked() starts it afresh (the
// main window's title buttons when the window becomes active again).
#pragma once

#include "SpriteButton.h"

#include <QPointer>

namespace Tavlen {

class TitleBarButtonGroup;

class TitleBarButtonStyle : public SpriteButton::Style {
public:
    // `name`: the normal sprite, none draws nothing when not held. `group` may be null.
    TitleBarButtonStyle(std::optional<QString> name, QString pressedName, bool showsBeforeClick,
                        TitleBarButtonGroup* group);

    void setName(std::optional<QString> name) { name_ = std::move(name); }
    bool isClicked() const;
    void clearClicked();

    std::optional<QString> spriteName(bool pressed, bool hovered) const override;
    void pressStarted() override;

private:
    std::optional<QString> name_;
    QString pressedName_;
    bool showsBeforeClick_;
    QPointer<TitleBarButtonGroup> group_;
    bool ownClicked_ = false;
};

} // namespace Tavlen
