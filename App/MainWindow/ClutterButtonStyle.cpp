/*
 * Shows the letter sprite only while pressed or selected; otherwise nothing is drawn.
 */
#include "ClutterButtonStyle.h"

namespace Tavlen {

std::optional<QString> ClutterButtonStyle::spriteName(bool pressed, bool) const
{
    if (!pressed && !selected_)
        return std::nullopt;
    return SkinKit::MainWindowLayout::spriteName(button_);
}

} // namespace Tavlen
