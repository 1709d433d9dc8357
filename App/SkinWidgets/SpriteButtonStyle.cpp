/*
 * Returns the control's active sprite only while pressed; hover is ignored.
 */
#include "SpriteButtonStyle.h"

namespace Tavlen {

std::optional<QString> SpriteButtonStyle::spriteName(bool pressed, bool) const
{
    if (!pressed)
        return std::nullopt;
    return SkinKit::MainWindowLayout::spriteName(control_, true);
}

} // namespace Tavlen
