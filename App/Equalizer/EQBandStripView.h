// The ten band sliders of the equalizer over EQLayout::bandStrip (78, 38, 176 x 63): an
// EQBandView per band at EQLayout::bandOrigin(i), and one drag over the whole strip, so a sweep
// across it sets every band it passes. On the press and on every move the band is taken afresh,
// EQLayout::bandIndexAtX of the pointer's window x (clamped to 0…9), and its level from
// EQLayout::valueForPointerY of the pointer's y in the strip (clamped to 0…100), then the
// equalizer controller's setBand(band, level). The release (or a drag cut off, see EQDragSurface)
// sets no gain and ends the drag in the model (focus none, then override none).
//
// A band shows its held thumb while the model's sliderFocus is `equalizer` with that band.
// Levels follow the player's equalizer through setGains / setFocus; only the bands whose level or
// held state changed repaint.
#pragma once

#include "Equalizer/EQDragSurface.h"
#include "PlayerModel/PlayerModel.h"

#include <QList>

#include <array>
#include <optional>

namespace Tavlen {

class EQBandView;

class EQBandStripView : public EQDragSurface {
    Q_OBJECT

public:
    EQBandStripView(const SkinKit::Skin& skin, PlayerModel& model, double scale, QWidget* parent);

    // The ten gains in dB, band 0 first.
    void setGains(const QList<float>& gains);
    void setFocus(const std::optional<PlayerModel::SliderFocus>& focus);

    EQBandView* band(int index) const { return bands_.at(std::size_t(index)); }

    // The band and level a pointer at a window skin point sets.
    static int bandAt(QPointF windowPoint);
    static double levelAt(QPointF windowPoint);

private:
    std::array<EQBandView*, 10> bands_{};
};

} // namespace Tavlen
