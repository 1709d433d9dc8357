/*
 * Answers each geometry question by a three-way choice: main, dense shade (density 2 or more), or
 * plain shade.
 */
#include "SkinKit/Vis/VisLayout.h"

namespace SkinKit {

QSize VisLayout::imageSize() const
{
    if (isMain())
        return QSize(76, 16);
    // Dense shade doubles plain shade in both directions: 152 x 10 against 76 x 5.
    return isDenseShade() ? QSize(152, 10) : QSize(76, 5);
}

int VisLayout::columnCount() const
{
    if (isMain())
        return 75;
    return isDenseShade() ? 75 : 37;
}

int VisLayout::maxHeight() const
{
    if (isMain())
        return 15;
    return isDenseShade() ? 10 : 5;
}

int VisLayout::backgroundWidth() const
{
    if (isMain())
        return 76;
    // Plain shade fills only 38 of its 76 columns with background.
    return isDenseShade() ? 152 : 38;
}

int VisLayout::pointScale() const
{
    return isDenseShade() ? 2 : 1;
}

} // namespace SkinKit
