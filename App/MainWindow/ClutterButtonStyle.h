// The look of a clutter-bar button: the letter's selected sprite while pressed or while its option
// is on, else nothing (the idle bar is part of the window's base image). The sprite table holds
// only the selected form of each letter.
#pragma once

#include "SkinWidgets/SpriteButton.h"

#include "SkinKit/Layout/MainWindowLayout.h"

namespace Tavlen {

class ClutterButtonStyle : public SpriteButton::Style {
public:
    ClutterButtonStyle(SkinKit::MainWindowLayout::ClutterButton button, bool selected)
        : button_(button), selected_(selected)
    {
    }

    void setSelected(bool selected) { selected_ = selected; }

    std::optional<QString> spriteName(bool pressed, bool hovered) const override;

private:
    SkinKit::MainWindowLayout::ClutterButton button_;
    bool selected_;
};

} // namespace Tavlen
