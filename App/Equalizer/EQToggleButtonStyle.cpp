/*
 * Builds each sprite name by appending suffixes to the base in a fixed order. Hover is ignored.
 */
#include "Equalizer/EQToggleButtonStyle.h"

namespace Tavlen {

EQToggleButtonStyle::EQToggleButtonStyle(QString base, bool selected, QSizeF size)
    : base_(std::move(base)), selected_(selected), size_(size)
{
}

std::optional<QString> EQToggleButtonStyle::spriteName(bool pressed, bool) const
{
    // For example, selected and pressed gives the base followed by "_SELECTED_DEPRESSED".
    QString name = base_;
    if (selected_)
        name += QStringLiteral("_SELECTED");
    if (pressed)
        name += QStringLiteral("_DEPRESSED");
    return name;
}

} // namespace Tavlen
