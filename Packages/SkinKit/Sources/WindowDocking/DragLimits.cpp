/*
 * Fills the drag limits, deriving the snapping bounds from the screens.
 */
#include "WindowDocking/DragLimits.h"

#include "WindowDocking/SnapUtils.h"

namespace WindowDocking {

// This relies on bounds being declared before screens, so boundingBox sees the vector before it is
// moved.
DragLimits::DragLimits(std::vector<Box> screens, const Box& primary,
                       WindowKindMap<double> titleBarHeights)
    : bounds(screens.empty() ? primary : SnapUtils::boundingBox(screens)),
      screens(std::move(screens)),
      primary(primary),
      titleBarHeights(std::move(titleBarHeights))
{
}

} // namespace WindowDocking
