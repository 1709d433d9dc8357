/*
 * Fields round independently: x 0.5 and width 0.5 end at right 2, not 1.
 */
#include "WindowDocking/Box.h"

#include <cmath>

namespace WindowDocking {

Box Box::rounded() const
{
    return {std::round(x), std::round(y), std::round(width), std::round(height)};
}

} // namespace WindowDocking
