// The look of the main window's six transport buttons: the control's "_ACTIVE" sprite while
// pressed, else nothing (the resting buttons are part of the window's base image).
#pragma once

#include "SpriteButton.h"

#include "SkinKit/Layout/MainWindowLayout.h"

namespace Tavlen {

class SpriteButtonStyle : public SpriteButton::Style {
public:
    explicit SpriteButtonStyle(SkinKit::MainWindowLayout::Transport control) : control_(control) {}

    std::optional<QString> spriteName(bool pressed, bool hovered) const override;

private:
    SkinKit::MainWindowLayout::Transport control_;
};

} // namespace Tavlen
