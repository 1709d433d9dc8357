// The main window's background rendered once per skin at scale 1, for the focused and the
// unfocused window.
#pragma once

#include <QImage>

namespace Tavlen {

struct MainWindowBase {
    QImage focused;
    QImage unfocused;
};

} // namespace Tavlen
