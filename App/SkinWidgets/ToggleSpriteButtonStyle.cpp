/*
 * Delegates to MainSliders::spriteName with the toggle, selection and press; hover is unused.
 */
#include "ToggleSpriteButtonStyle.h"

namespace Tavlen {

std::optional<QString> ToggleSpriteButtonStyle::spriteName(bool pressed, bool) const
{
    return SkinKit::MainSliders::spriteName(toggle_, selected_, pressed);
}

} // namespace Tavlen
