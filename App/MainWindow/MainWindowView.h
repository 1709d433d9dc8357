// The skin-drawn content of the main window: the base (the pre-rendered MainWindowBase by focus,
// else the bare "MAIN_WINDOW_BACKGROUND"), painted here, and over it, in this order, the title bar,
// the clutter bar, the status layer, the six transport buttons, the volume, balance and position
// sliders, the four toggles, the visualizer and the scrolling title, each a child at its skin
// rectangle. Shaded, the MainShadeView replaces all of them; unshading builds them afresh (the
// title's scroll state starts again).
//
// It reads values and calls actions, so that the player model's wiring decides what they mean:
// the status at the clock's date, volume, balance, the position focus of a drag in progress,
// the toggles' lamps, the marquee text. Volume and balance drags report through setVolume /
// setBalance; every slider drag ends (committed or cancelled) with clearFocus, except the
// position's commit, which seeks (the seek clears focus and override itself).
#pragma once

#include "ClutterBarView.h"
#include "MainShadeView.h"
#include "PlayerModel/MainWindowBase.h"
#include "SkinWidgets/SkinWidget.h"
#include "TitleBarView.h"
#include "Visualizer/VisualizerModel.h"

#include "SkinKit/Display/MainWindowStatus.h"
#include "SkinKit/Layout/MainSliders.h"
#include "SkinKit/Layout/MainWindowLayout.h"

#include <QPointer>

#include <array>
#include <functional>
#include <optional>

namespace Support {
class Sleeper;
}

namespace Tavlen {

class MainWindowStatusLayer;
class MarqueeView;
class SkinSlider;
class SpriteButton;
class ToggleSpriteButtonStyle;
class VisualizerView;

class MainWindowView : public SkinWidget {
    Q_OBJECT

public:
    struct Actions {
        TitleBarView::Actions titleBar;
        ClutterBarView::Actions clutterBar;
        // previous … next: the transport command; eject: open files replacing the queue.
        std::function<void(SkinKit::MainWindowLayout::Transport)> transport;
        std::function<void()> toggleTimeMode;
        std::function<void(SkinKit::MainSliders::Toggle)> toggle;
        std::function<void(float)> setVolume;
        std::function<void(float)> setBalance;
        // Focus none, then marquee override none.
        std::function<void()> clearFocus;
        // A position drag: sets focus and override (only with a known duration).
        std::function<void(double)> positionChange;
        // Seeks to the fraction; clears focus and override.
        std::function<void(double)> positionCommit;
    };

    struct Values {
        std::optional<MainWindowBase> base{};
        SkinKit::MainWindowStatus status;
        float volume = 0;
        float balance = 0;
        std::optional<double> positionFocus{};
        std::array<bool, 4> toggles{}; // by MainSliders::Toggle
        bool alwaysOnTop = false;
        bool doubleSize = false;
        QString marqueeText{};
        bool marqueeIsNotice = false; // the text is a notice, shown from its first character
        bool shaded = false;
    };

    MainWindowView(const SkinKit::Skin& skin, Values values, Actions actions,
                   Support::Sleeper& sleeper, VisualizerModel* visualizer, double scale,
                   QWidget* parent);
    // Removes the children first: a slider held at that moment cancels through the actions.
    ~MainWindowView() override;

    const Values& values() const { return values_; }
    // Each updates only what it touches.
    void setBase(std::optional<MainWindowBase> base);
    void setStatus(const SkinKit::MainWindowStatus& status);
    void setVolume(float volume);
    void setBalance(float balance);
    void setPositionFocus(std::optional<double> fraction);
    void setToggle(SkinKit::MainSliders::Toggle toggle, bool on);
    void setAlwaysOnTop(bool on);
    void setDoubleSize(bool on);
    void setMarqueeText(const QString& text, bool notice);
    void setShaded(bool shaded);

    // The position slider's fraction: the drag's while there is one, else elapsed ÷ duration
    // (clamped) while playing or paused with a duration above 0, else none.
    static std::optional<double> positionFraction(const SkinKit::MainWindowStatus& status,
                                                  std::optional<double> focus);

    // The children of the full window; null while shaded.
    TitleBarView* titleBar() const { return titleBar_; }
    ClutterBarView* clutterBar() const { return clutterBar_; }
    MainWindowStatusLayer* statusLayer() const { return status_; }
    SpriteButton* transportButton(SkinKit::MainWindowLayout::Transport which) const;
    SkinSlider* volumeSlider() const { return volume_; }
    SkinSlider* balanceSlider() const { return balance_; }
    SkinSlider* positionSlider() const { return position_; }
    SpriteButton* toggleButton(SkinKit::MainSliders::Toggle which) const;
    VisualizerView* visualizer() const { return visualizerView_; }
    MarqueeView* marquee() const { return marquee_; }
    // The strip; null unless shaded.
    MainShadeView* shade() const { return shadeView_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    void buildBody();
    void clearBody();

    Values values_;
    Actions actions_;
    Support::Sleeper& sleeper_;
    QPointer<VisualizerModel> visualizer_;

    QPointer<SkinWidget> body_;
    QPointer<MainShadeView> shadeView_;
    TitleBarView* titleBar_ = nullptr;
    ClutterBarView* clutterBar_ = nullptr;
    MainWindowStatusLayer* status_ = nullptr;
    std::array<SpriteButton*, 6> transport_{};
    SkinSlider* volume_ = nullptr;
    SkinSlider* balance_ = nullptr;
    SkinSlider* position_ = nullptr;
    std::array<SpriteButton*, 4> toggles_{};
    std::array<ToggleSpriteButtonStyle*, 4> toggleStyles_{};
    VisualizerView* visualizerView_ = nullptr;
    MarqueeView* marquee_ = nullptr;
};

} // namespace Tavlen
