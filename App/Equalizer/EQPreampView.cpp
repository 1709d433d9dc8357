/*
 * Makes the preamp slider a drag surface over the slider rectangle, with one EQBandView face as a
 * child at the same origin. Drags go to the equalizer controller's setPreamp, and the end of a
 * drag goes to the model's endSliderDrag. setGain and setFocus, called from outside, update only
 * the face.
 */
#include "Equalizer/EQPreampView.h"

#include "Controllers/EqualizerController.h"
#include "Equalizer/EQBandView.h"

#include "AudioCore/EQ/EQState.h"
#include "AudioCore/Player/Player.h"
#include "SkinKit/Layout/EQLayout.h"

namespace Tavlen {

using SkinKit::EQLayout;

namespace {

// A focus with a band belongs to the band strip, so only equalizer focus without a band holds the
// preamp.
bool eqPreampHeld(const std::optional<PlayerModel::SliderFocus>& focus)
{
    return focus && focus->kind == PlayerModel::SliderFocus::Kind::equalizer && !focus->band;
}

} // namespace

EQPreampView::EQPreampView(const SkinKit::Skin& skin, PlayerModel& model, double scale, QWidget* parent)
    : EQDragSurface(skin, QRectF(EQLayout::preampOrigin, EQLayout::bandSize), scale, parent),
      face_(new EQBandView(skin, EQLayout::preampOrigin, EQLayout::valueForGain(model.player().eq().preamp()),
                           eqPreampHeld(model.sliderFocus()), scale, this))
{
    // The pointer is in window skin pixels. Subtracting the origin's y gives y within the slider:
    // at origin y 38, a window y of 50 becomes 12.
    connect(this, &EQDragSurface::dragged, &model, [&model](QPointF at) {
        model.equalizer().setPreamp(EQLayout::valueForPointerY(at.y() - EQLayout::preampOrigin.y()));
    });
    // The receiver is the model, as dragEnded from the destructor requires.
    connect(this, &EQDragSurface::dragEnded, &model, &PlayerModel::endSliderDrag);
}

void EQPreampView::setGain(float gain)
{
    face_->setValue(EQLayout::valueForGain(gain));
}

void EQPreampView::setFocus(const std::optional<PlayerModel::SliderFocus>& focus)
{
    face_->setHeld(eqPreampHeld(focus));
}

} // namespace Tavlen
