/*
 * Chooses a title-bar button's sprite from whether it is held and from a pressed-once flag, which
 * lives on the group when there is one and on the style otherwise.
 */
#include "TitleBarButtonStyle.h"

#include "TitleBarButtonGroup.h"

namespace Tavlen {

TitleBarButtonStyle::TitleBarButtonStyle(std::optional<QString> name, QString pressedName,
                                         bool showsBeforeClick, TitleBarButtonGroup* group)
    : name_(std::move(name)), pressedName_(std::move(pressedName)),
      showsBeforeClick_(showsBeforeClick), group_(group)
{
}

bool TitleBarButtonStyle::isClicked() const
{
    // group_ is a QPointer, so if the group has been destroyed the style's own flag decides.
    return group_ ? group_->isClicked() : ownClicked_;
}

void TitleBarButtonStyle::clearClicked()
{
    // Both flags are cleared together so the result holds whether or not the group still exists.
    ownClicked_ = false;
    if (group_)
        group_->setClicked(false);
}

std::optional<QString> TitleBarButtonStyle::spriteName(bool pressed, bool) const
{
    if (pressed)
        return pressedName_;
    if ((isClicked() || showsBeforeClick_) && name_)
        return name_;
    return std::nullopt;
}

void TitleBarButtonStyle::pressStarted()
{
    ownClicked_ = true;
    if (group_)
        group_->setClicked(true);
}

} // namespace Tavlen
