// The equalizer's preamp slider at EQLayout::preampOrigin (21, 38), 14 x 63: one EQBandView of
// the preamp's level, held while the model's sliderFocus is `equalizer` with no band, and a drag
// over its rectangle: the press and every move set the preamp to EQLayout::valueForPointerY of
// the pointer's y in the slider (x plays no part); the release (or a drag cut off) ends the drag
// in the model.
#pragma once

#include "Equalizer/EQDragSurface.h"
#include "PlayerModel/PlayerModel.h"

#include <optional>

namespace Tavlen {

class EQBandView;

class EQPreampView : public EQDragSurface {
    Q_OBJECT

public:
    EQPreampView(const SkinKit::Skin& skin, PlayerModel& model, double scale, QWidget* parent);

    // The preamp gain in dB.
    void setGain(float gain);
    void setFocus(const std::optional<PlayerModel::SliderFocus>& focus);

    EQBandView* face() const { return face_; }

private:
    EQBandView* face_;
};

} // namespace Tavlen
