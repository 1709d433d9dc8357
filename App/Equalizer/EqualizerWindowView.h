// The full equalizer window face, 275 x 116: it paints "EQ_WINDOW_BACKGROUND" itself and holds,
// from back to front, each at its EQLayout rectangle:
//
//   title bar   EQTitleBarView (full)           (0, 0, 275, 14)
//   ON          EQToggleButtonStyle, on = eq    onButton       toggleEnabled()
//   AUTO        EQToggleButtonStyle, never on   autoButton     nothing
//   presets     EQPresetsMenu                   presetsButton
//   graph       EQGraphView                     graph
//   preamp      EQPreampView                    preampOrigin, bandSize
//   +12 / 0 / −12 dB: invisible hot spots       plus12, zero, minus12   setAllBands(100 / 50 / 0)
//   bands       EQBandStripView                 bandStrip
//
// It follows the player's eqChanged and the model's sliderFocusChanged, and hands each child only
// what concerns it, so a band step repaints the strip and the graph and nothing else.
#pragma once

#include "SkinWidgets/SkinWidget.h"

#include "AudioCore/EQ/EQState.h"

#include <QPointer>

#include <array>

namespace Tavlen {

class EQBandStripView;
class EQGraphView;
class EQPreampView;
class EQPresetsMenu;
class EQTitleBarView;
class EQToggleButtonStyle;
class PlayerModel;
class SpriteButton;

class EqualizerWindowView : public SkinWidget {
    Q_OBJECT

public:
    enum class HotSpot { plus12, zero, minus12 };

    EqualizerWindowView(const SkinKit::Skin& skin, PlayerModel& model, QPointer<QWidget> window, double scale,
                        QWidget* parent);
    ~EqualizerWindowView() override;

    EQTitleBarView* titleBar() const { return titleBar_; }
    SpriteButton* onButton() const { return on_; }
    SpriteButton* autoButton() const { return auto_; }
    EQPresetsMenu* presets() const { return presets_; }
    EQGraphView* graph() const { return graph_; }
    EQPreampView* preamp() const { return preamp_; }
    SpriteButton* hotSpot(HotSpot which) const { return hotSpots_[std::size_t(which)]; }
    EQBandStripView* bands() const { return bands_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void followEQ();
    void followFocus();

    PlayerModel& model_;
    AudioCore::EQState shown_;
    EQTitleBarView* titleBar_;
    SpriteButton* on_;
    EQToggleButtonStyle* onStyle_;
    SpriteButton* auto_;
    EQPresetsMenu* presets_;
    EQGraphView* graph_;
    EQPreampView* preamp_;
    std::array<SpriteButton*, 3> hotSpots_{};
    EQBandStripView* bands_;
};

} // namespace Tavlen
