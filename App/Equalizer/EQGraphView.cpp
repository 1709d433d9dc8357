/*
 * Shows the response curve from a cached image. setEQ stores each new state but drops the image
 * and repaints only when the gains or the preamp differ. image() renders lazily on the next call,
 * and skinChanged drops the image so the new skin is rendered.
 */
#include "Equalizer/EQGraphView.h"

#include "SkinKit/Layout/EQLayout.h"
#include "SkinKit/Rendering/EQGraph.h"
#include "SkinKit/Rendering/SpriteDrawer.h"

#include <QPainter>

#include <array>

namespace Tavlen {

using SkinKit::EQLayout;

EQGraphView::EQGraphView(const SkinKit::Skin& skin, const AudioCore::EQState& eq, double scale, QWidget* parent)
    : SkinWidget(skin, EQLayout::graph, scale, parent), eq_(eq)
{
    setTransparentForPointer();
}

void EQGraphView::setEQ(const AudioCore::EQState& eq)
{
    // The rest of the state is still stored, but on its own it triggers neither a render nor a
    // repaint.
    if (eq.gains() == eq_.gains() && eq.preamp() == eq_.preamp()) {
        eq_ = eq;
        return;
    }
    eq_ = eq;
    image_.reset();
    update();
}

const QImage& EQGraphView::image()
{
    if (!image_) {
        // The band gains are mapped to the same 0…100 levels as the sliders, through valueForGain.
        std::array<double, AudioCore::EQState::bandCount> levels{};
        for (int i = 0; i < AudioCore::EQState::bandCount; ++i)
            levels[std::size_t(i)] = EQLayout::valueForGain(eq_.band(i));
        image_ = SkinKit::EQGraph::render(skin(), levels, EQLayout::valueForGain(eq_.preamp()));
    }
    return *image_;
}

void EQGraphView::paintEvent(QPaintEvent*)
{
    const QImage& graph = image();
    // A null image means the skin gives no graph, and nothing is painted.
    if (graph.isNull())
        return;
    QPainter painter(this);
    preparePainter(painter);
    SkinKit::SpriteDrawer(painter, skin()).drawImage(graph, skinRect().topLeft());
}

void EQGraphView::skinChanged()
{
    image_.reset();
}

} // namespace Tavlen
