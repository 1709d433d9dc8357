// The main window's background as pre-rendered for the current skin at scale 1
// (MainWindowRenderer::renderBase): the background sprite, the title bar by focus and the six
// resting transport buttons. The player model keeps one per loaded skin.
#pragma once

#include <QImage>

namespace Tavlen {

struct MainWindowBase {
    QImage focused;
    QImage unfocused;
};

} // namespace Tavlen
