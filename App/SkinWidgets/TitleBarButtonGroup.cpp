/*
 * Holds the shared clicked flag, signalling members only on change.
 */
#include "TitleBarButtonGroup.h"

namespace Tavlen {

void TitleBarButtonGroup::setClicked(bool clicked)
{
    if (clicked == clicked_)
        return;
    clicked_ = clicked;
    Q_EMIT changed();
}

} // namespace Tavlen
