/*
 * Builds one band view per equalizer band on the band strip, seeded from the player's current
 * gains and slider focus, and turns drags on the strip into band settings: a point's x picks the
 * band, and its y above the strip's top gives the level. setGains and setFocus later update every
 * band view in place.
 */
#include "Equalizer/EQBandStripView.h"

#include "Controllers/EqualizerController.h"
#include "Equalizer/EQBandView.h"

#include "AudioCore/EQ/EQState.h"
#include "SkinKit/Layout/EQLayout.h"

#include "AudioCore/Player/Player.h"

namespace Tavlen {

using SkinKit::EQLayout;

namespace {

// A band counts as held only when a focus exists, belongs to the equalizer and names that very
// band.
bool eqStripHolds(const std::optional<PlayerModel::SliderFocus>& focus, int band)
{
    return focus && focus->kind == PlayerModel::SliderFocus::Kind::equalizer && focus->band == band;
}

} // namespace

EQBandStripView::EQBandStripView(const SkinKit::Skin& skin, PlayerModel& model, double scale, QWidget* parent)
    : EQDragSurface(skin, EQLayout::bandStrip, scale, parent)
{
    // One counter indexes both the EQState bands and the layout's band views, so the two counts
    // must match.
    static_assert(AudioCore::EQState::bandCount == EQLayout::bandCount);
    const AudioCore::EQState& eq = model.player().eq();
    for (int i = 0; i < EQLayout::bandCount; ++i)
        bands_[std::size_t(i)] = new EQBandView(skin, EQLayout::bandOrigin(i), EQLayout::valueForGain(eq.band(i)),
                                                eqStripHolds(model.sliderFocus(), i), scale, this);
    connect(this, &EQDragSurface::dragged, &model,
            [&model](QPointF at) { model.equalizer().setBand(bandAt(at), levelAt(at)); });
    connect(this, &EQDragSurface::dragEnded, &model, &PlayerModel::endSliderDrag);
}

int EQBandStripView::bandAt(QPointF windowPoint)
{
    return EQLayout::bandIndexAtX(windowPoint.x());
}

double EQBandStripView::levelAt(QPointF windowPoint)
{
    return EQLayout::valueForPointerY(windowPoint.y() - EQLayout::bandStrip.y());
}

void EQBandStripView::setGains(const QList<float>& gains)
{
    for (int i = 0; i < EQLayout::bandCount; ++i)
        bands_[std::size_t(i)]->setValue(EQLayout::valueForGain(i < gains.size() ? gains.at(i) : 0.0f));
}

void EQBandStripView::setFocus(const std::optional<PlayerModel::SliderFocus>& focus)
{
    for (int i = 0; i < EQLayout::bandCount; ++i)
        bands_[std::size_t(i)]->setHeld(eqStripHolds(focus, i));
}

} // namespace Tavlen
