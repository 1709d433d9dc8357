/*
 * Builds one SpriteButton per clutter-bar case and routes each click through act() to the matching
 * callback in Actions. The A and D letters are lit through the ClutterButtonStyle pointers kept in
 * styles_. Each callback is checked before it is called, so a bar built with empty Actions ignores
 * clicks. The V button instead builds a fresh checkable QMenu from the VisualizerModel, replacing
 * any menu still open.
 */
#include "ClutterBarView.h"

#include "ClutterButtonStyle.h"
#include "SkinWidgets/SpriteButton.h"
#include "Visualizer/VisualizerModel.h"

#include <QMenu>

namespace Tavlen {

namespace {

using Layout = SkinKit::MainWindowLayout;

} // namespace

ClutterBarView::ClutterBarView(const SkinKit::Skin& skin, Actions actions,
                               VisualizerModel* visualizer, double scale, QWidget* parent)
    : SkinWidget(skin, Layout::clutterBar, scale, parent), actions_(std::move(actions)),
      visualizer_(visualizer)
{
    for (const Layout::ClutterButton which : Support::allCases<Layout::ClutterButton>) {
        auto style = std::make_unique<ClutterButtonStyle>(which, false);
        // The raw pointer is taken before the unique_ptr moves into the button, so setAlwaysOnTop
        // and setDoubleSize can still flip the style's selected state.
        styles_[std::size_t(which)] = style.get();
        auto* button = new SpriteButton(skin, Layout::rect(which), scale, std::move(style), this);
        connect(button, &QAbstractButton::clicked, this, [this, which] { act(which); });
        buttons_[std::size_t(which)] = button;
    }
}

SpriteButton* ClutterBarView::button(Layout::ClutterButton which) const
{
    return buttons_[std::size_t(which)];
}

void ClutterBarView::setAlwaysOnTop(bool on)
{
    styles_[std::size_t(Layout::ClutterButton::alwaysOnTop)]->setSelected(on);
    // The sprite depends on the style's state, so the button is asked to repaint after the change.
    button(Layout::ClutterButton::alwaysOnTop)->update();
}

void ClutterBarView::setDoubleSize(bool on)
{
    styles_[std::size_t(Layout::ClutterButton::doubleSize)]->setSelected(on);
    button(Layout::ClutterButton::doubleSize)->update();
}

void ClutterBarView::act(Layout::ClutterButton which)
{
    switch (which) {
    case Layout::ClutterButton::mainMenu:
        if (actions_.popUpMainMenu)
            actions_.popUpMainMenu(QPointF(10, 33));
        return;
    case Layout::ClutterButton::alwaysOnTop:
        if (actions_.toggleAlwaysOnTop)
            actions_.toggleAlwaysOnTop();
        return;
    case Layout::ClutterButton::fileInfo: {
        const std::optional<AudioCore::TrackInfo> info =
            actions_.currentTrackInfo ? actions_.currentTrackInfo() : std::nullopt;
        if (!info) {
            if (actions_.beep)
                actions_.beep();
        } else if (actions_.showFileInfo) {
            actions_.showFileInfo(*info);
        }
        return;
    }
    case Layout::ClutterButton::doubleSize:
        if (actions_.toggleDoubleSize)
            actions_.toggleDoubleSize();
        return;
    case Layout::ClutterButton::visualizer:
        popUpVisualizerMenu();
        return;
    }
}

void ClutterBarView::popUpVisualizerMenu()
{
    if (!actions_.menuHost || !visualizer_)
        return;
    // QPointer turns null once a closed menu deletes itself, so this deletes only a menu still
    // alive; deleting null does nothing.
    delete visualizerMenu_.data();
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const std::array<std::pair<VisualizerModel::Mode, QString>, 3> items{{
        {VisualizerModel::Mode::spectrum, QStringLiteral("Spectrum Analyzer")},
        {VisualizerModel::Mode::oscilloscope, QStringLiteral("Oscilloscope")},
        {VisualizerModel::Mode::off, QStringLiteral("Off")},
    }};
    for (const auto& [mode, title] : items) {
        QAction* action = menu->addAction(title);
        action->setCheckable(true);
        action->setChecked(visualizer_->mode() == mode);
        connect(action, &QAction::triggered, this, [this, mode] {
            if (visualizer_)
                visualizer_->setMode(mode);
        });
    }
    visualizerMenu_ = menu;
    // The point is scaled in the host's coordinates: at scale 2 the menu opens at (20, 124) of
    // menuHost.
    const QPoint at(int(10 * scale()), int(62 * scale()));
    menu->popup(actions_.menuHost->mapToGlobal(at));
}

} // namespace Tavlen
