// Main window shade strip: transport hit areas and drag exclusions.
#include "SkinKit/Layout/MainShadeLayout.h"

#include "SkinKit/Layout/MainSliders.h"

namespace SkinKit {

QRectF MainShadeLayout::frame(Transport button)
{
    switch (button) {
    case Transport::previous: return {169, 2, 7, 10};
    case Transport::play: return {176, 2, 10, 10};
    case Transport::pause: return {186, 2, 9, 10};
    case Transport::stop: return {195, 2, 9, 10};
    case Transport::next: return {204, 2, 10, 10};
    case Transport::eject: return {215, 2, 10, 10};
    }
    // Reached only for a value that is none of the six enumerators, and it gives the empty
    // rectangle.
    return {};
}

QList<QRectF> MainShadeLayout::dragExclusions()
{
    QList<QRectF> rects(buttonRects.begin(), buttonRects.end());
    rects << miniTimeHitArea << visualizerFrame;
    // The transports follow the order of Support::allCases<Transport>, not the order of the switch
    // in frame.
    for (Transport button : Support::allCases<Transport>)
        rects << frame(button);
    const MainSliders::Slider& seek = MainSliders::shadePosition;
    // The seek bar's whole track is excluded, not just its thumb, so a press anywhere on the bar
    // seeks instead of dragging the window.
    rects << QRectF(seek.origin, seek.size);
    return rects;
}

} // namespace SkinKit
