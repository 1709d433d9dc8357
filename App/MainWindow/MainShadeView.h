// The main window shaded to a 275 x 14 strip: the shade background (lit while the window is
// active), the title bar's shaded buttons, the mini time, the small visualizer, six invisible
// transport hit areas (MainShadeLayout::frame) and the small position slider
// (MainSliders::shadePosition, thumb by MainSliders::shadePositionThumbName of the fraction).
//
// It takes values and callbacks: the status, the position focus of a drag in progress (the
// player model's sliderFocus position fraction), and what each control does. The fraction shown
// is MainWindowView::positionFraction (none: no thumb, drags ignored).
#pragma once

#include "SkinWidgets/SkinWidget.h"
#include "TitleBarView.h"

#include "SkinKit/Display/MainWindowStatus.h"
#include "SkinKit/Layout/MainWindowLayout.h"

#include <array>
#include <functional>
#include <optional>

namespace Support {
class Sleeper;
}

namespace Tavlen {

class MiniTimeView;
class SkinSlider;
class SpriteButton;
class VisualizerModel;
class VisualizerView;

class MainShadeView : public SkinWidget {
    Q_OBJECT

public:
    struct Actions {
        TitleBarView::Actions titleBar;
        // previous, play, pause, stop, next: the transport command; eject: open files replacing
        // the queue.
        std::function<void(SkinKit::MainWindowLayout::Transport)> transport;
        std::function<void()> toggleTimeMode;
        std::function<void(double)> positionChange;
        std::function<void(double)> positionCommit;
        std::function<void()> positionCancel;
    };

    MainShadeView(const SkinKit::Skin& skin, const SkinKit::MainWindowStatus& status,
                  Support::Sleeper& sleeper, VisualizerModel* visualizer, Actions actions,
                  double scale, QWidget* parent);

    void setStatus(const SkinKit::MainWindowStatus& status);
    void setPositionFocus(std::optional<double> fraction);

    TitleBarView* titleBar() const { return titleBar_; }
    MiniTimeView* miniTime() const { return miniTime_; }
    VisualizerView* visualizer() const { return visualizer_; }
    SkinSlider* positionSlider() const { return position_; }
    SpriteButton* transportButton(SkinKit::MainWindowLayout::Transport which) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    void followPosition();

    SkinKit::MainWindowStatus status_;
    std::optional<double> focus_;
    TitleBarView* titleBar_;
    MiniTimeView* miniTime_;
    VisualizerView* visualizer_;
    std::array<SpriteButton*, 6> transport_{};
    SkinSlider* position_;
};

} // namespace Tavlen
