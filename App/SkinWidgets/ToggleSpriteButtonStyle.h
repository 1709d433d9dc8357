// The look of the main window's two-state toggles (shuffle, repeat, equalizer, playlist): the
// sprite MainSliders::spriteName gives for the toggle, its on state and the pressed state.
#pragma once

#include "SpriteButton.h"

#include "SkinKit/Layout/MainSliders.h"

namespace Tavlen {

class ToggleSpriteButtonStyle : public SpriteButton::Style {
public:
    ToggleSpriteButtonStyle(SkinKit::MainSliders::Toggle toggle, bool selected)
        : toggle_(toggle), selected_(selected)
    {
    }

    void setSelected(bool selected) { selected_ = selected; }
    bool isSelected() const { return selected_; }

    std::optional<QString> spriteName(bool pressed, bool hovered) const override;

private:
    SkinKit::MainSliders::Toggle toggle_;
    bool selected_;
};

} // namespace Tavlen
