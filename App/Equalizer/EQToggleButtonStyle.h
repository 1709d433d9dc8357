// The look of the equalizer's ON and AUTO toggles: the base sprite name, then "_SELECTED" while
// the toggle is on, then "_DEPRESSED" while the button is held, drawn at the button's top-left
// corner within its frame (26 x 12 for ON, 32 x 12 for AUTO). So ON has four forms and AUTO,
// never selected, two.
#pragma once

#include "SkinWidgets/SpriteButton.h"

#include <QSizeF>
#include <QString>

namespace Tavlen {

class EQToggleButtonStyle : public SpriteButton::Style {
public:
    EQToggleButtonStyle(QString base, bool selected, QSizeF size);

    bool isSelected() const { return selected_; }
    void setSelected(bool selected) { selected_ = selected; }
    const QSizeF& size() const { return size_; }

    std::optional<QString> spriteName(bool pressed, bool hovered) const override;

private:
    QString base_;
    bool selected_;
    QSizeF size_;
};

} // namespace Tavlen
