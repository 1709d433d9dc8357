// The equalizer shaded to a 275 x 14 strip: the title strip (EQTitleBarView, shaded) and two
// SkinSliders without background, whose one thumb sprite (held or not) is chosen by
// MainSliders::shadeSegment of the fraction at each change:
//
//             geometry                     fraction f                   on change (pointer p)
//   volume    MainSliders::eqShadeVolume   volume                       setVolume(p)
//   balance   MainSliders::eqShadeBalance  fractionForBalance(balance)  setBalance(balanceForFraction(p))
//
// Sprites: EQ_SHADE_VOLUME_SLIDER_LEFT / _CENTER / _RIGHT and EQ_SHADE_BALANCE_SLIDER_LEFT /
// _CENTER / _RIGHT. The release, and a drag cut off, end the drag in the model (focus none, then
// override none). Follows the model's volume and balance.
#pragma once

#include "SkinWidgets/SkinWidget.h"

#include <QPointer>

namespace Tavlen {

class EQTitleBarView;
class PlayerModel;
class SkinSlider;

class EQShadeView : public SkinWidget {
    Q_OBJECT

public:
    EQShadeView(const SkinKit::Skin& skin, PlayerModel& model, QPointer<QWidget> window, double scale,
                QWidget* parent);
    ~EQShadeView() override;

    EQTitleBarView* titleBar() const { return titleBar_; }
    SkinSlider* volumeSlider() const { return volume_; }
    SkinSlider* balanceSlider() const { return balance_; }

private:
    void followVolume();
    void followBalance();

    PlayerModel& model_;
    EQTitleBarView* titleBar_;
    SkinSlider* volume_;
    SkinSlider* balance_;
};

} // namespace Tavlen
