// What the skin-drawn views need of the player model beyond its state and actions.
#include "PlayerModel.h"

namespace Tavlen {

void PlayerModel::endSliderDrag()
{
    if (sliderFocus_)
        setSliderFocus(std::nullopt);
    if (marqueeOverride_)
        setMarqueeOverride(std::nullopt);
}

} // namespace Tavlen
