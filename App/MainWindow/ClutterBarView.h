// The clutter bar: five tiny buttons down the main window's left edge (the skin's letters O, A,
// I, D, V), each a SpriteButton with a ClutterButtonStyle on MainWindowLayout::rect of its case.
//
//   O  main menu at skin (10, 33)                  (nothing without a controller)
//   A  toggle always on top                        lit while always on top is on
//   I  file info of the current track, else beep
//   D  toggle double size                          lit while double size is on
//   V  visualizer menu at (10 × s, 62 × s) of the root view, mapped to global: "Spectrum
//      Analyzer", "Oscilloscope", "Off", the current mode checked; built afresh on each click,
//      opened with QMenu::popup (nothing without a controller)
//
// The bar's own rectangle (MainWindowLayout::clutterBar) ignores the pointer outside the buttons,
// which passes to the window.
#pragma once

#include "SkinWidgets/SkinWidget.h"
#include "Visualizer/VisualizerModel.h"

#include "AudioCore/TrackInfo.h"
#include "SkinKit/Layout/MainWindowLayout.h"

#include <QMenu>
#include <QPointer>

#include <array>
#include <functional>
#include <optional>

namespace Tavlen {

class ClutterButtonStyle;
class SpriteButton;

class ClutterBarView : public SkinWidget {
    Q_OBJECT

public:
    struct Actions {
        // The window's controller: pop up the main menu at a skin point. Empty without one.
        std::function<void(QPointF)> popUpMainMenu;
        // The view the visualizer menu is placed in (the window's root view); null without a
        // controller.
        QPointer<QWidget> menuHost;
        std::function<void()> toggleAlwaysOnTop;
        std::function<void()> toggleDoubleSize;
        std::function<std::optional<AudioCore::TrackInfo>()> currentTrackInfo;
        std::function<void(const AudioCore::TrackInfo&)> showFileInfo;
        std::function<void()> beep;
    };

    ClutterBarView(const SkinKit::Skin& skin, Actions actions, VisualizerModel* visualizer,
                   double scale, QWidget* parent);

    void setAlwaysOnTop(bool on);
    void setDoubleSize(bool on);

    SpriteButton* button(SkinKit::MainWindowLayout::ClutterButton which) const;
    // The last visualizer menu opened, while it exists.
    QMenu* visualizerMenu() const { return visualizerMenu_; }

private:
    void act(SkinKit::MainWindowLayout::ClutterButton which);
    void popUpVisualizerMenu();

    Actions actions_;
    QPointer<VisualizerModel> visualizer_;
    std::array<SpriteButton*, 5> buttons_{};
    std::array<ClutterButtonStyle*, 5> styles_{};
    QPointer<QMenu> visualizerMenu_;
};

} // namespace Tavlen
