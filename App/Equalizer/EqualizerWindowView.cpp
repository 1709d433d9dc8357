/*
 * Builds the full equalizer face from skin sprites and keeps it in step with the player's EQ and
 * the model's slider focus. The constructor creates every child once, at its EQLayout rectangle,
 * and wires clicks straight to model actions. After that, followEQ and followFocus only push new
 * values into the existing children. shown_ holds the EQ state last handed out, so followEQ can
 * tell whether the ON button's look must change.
 */
#include "Equalizer/EqualizerWindowView.h"

#include "Controllers/EqualizerController.h"
#include "Equalizer/EQBandStripView.h"
#include "Equalizer/EQGraphView.h"
#include "Equalizer/EQPreampView.h"
#include "Equalizer/EQPresetsMenu.h"
#include "Equalizer/EQTitleBarView.h"
#include "Equalizer/EQToggleButtonStyle.h"
#include "PlayerModel/PlayerModel.h"
#include "PlayerModel/WindowState.h"
#include "SkinWidgets/SpriteButton.h"

#include "AudioCore/Player/Player.h"
#include "SkinKit/Layout/EQLayout.h"
#include "SkinKit/Rendering/SpriteDrawer.h"

#include <QPainter>

namespace Tavlen {

using SkinKit::EQLayout;

// shown_ starts as the player's current EQ, so the ON style below opens in the right state without
// a followEQ call.
EqualizerWindowView::EqualizerWindowView(const SkinKit::Skin& skin, PlayerModel& model, QPointer<QWidget> window,
                                         double scale, QWidget* parent)
    : SkinWidget(skin, QRectF(QPointF(0, 0), EQLayout::windowSize), scale, parent), model_(model),
      shown_(model.player().eq())
{
    // The title bar's shade action toggles the shade of the equalizer window kind through the
    // window state, not through this widget.
    titleBar_ = new EQTitleBarView(skin, false, [&model] { model.windowState().toggleShade(WindowDocking::WindowKind::equalizer); }, std::move(window),
                                   scale, this);

    auto onStyle = std::make_unique<EQToggleButtonStyle>(QStringLiteral("EQ_ON_BUTTON"), shown_.isEnabled(),
                                                         EQLayout::onButton.size());
    // onStyle_ keeps a raw pointer to the style that the button takes over, so followEQ can flip
    // its selected state later.
    onStyle_ = onStyle.get();
    on_ = new SpriteButton(skin, EQLayout::onButton, scale, std::move(onStyle), this);
    connect(on_, &QAbstractButton::clicked, this, [&model] { model.equalizer().toggleEnabled(); });
    // AUTO gets a style that is never selected and no click handler.
    auto_ = new SpriteButton(
        skin, EQLayout::autoButton, scale,
        std::make_unique<EQToggleButtonStyle>(QStringLiteral("EQ_AUTO_BUTTON"), false, EQLayout::autoButton.size()),
        this);

    presets_ = new EQPresetsMenu(skin, model, scale, this);
    graph_ = new EQGraphView(skin, shown_, scale, this);
    preamp_ = new EQPreampView(skin, model, scale, this);

    // The indices follow the HotSpot enum order (plus12, zero, minus12), which hotSpot() relies
    // on. Each spot sets every band to its level: 100, 50 or 0.
    const std::array<std::pair<QRectF, double>, 3> spots{
        {{EQLayout::plus12, 100.0}, {EQLayout::zero, 50.0}, {EQLayout::minus12, 0.0}}};
    for (std::size_t i = 0; i < spots.size(); ++i) {
        // With no style the button draws nothing over the background and only takes clicks.
        auto* spot = new SpriteButton(skin, spots[i].first, scale, nullptr, this);
        connect(spot, &QAbstractButton::clicked, this,
                [&model, level = spots[i].second] { model.equalizer().setAllBands(level); });
        hotSpots_[i] = spot;
    }

    bands_ = new EQBandStripView(skin, model, scale, this);

    connect(&model.player(), &AudioCore::Player::eqChanged, this, &EqualizerWindowView::followEQ);
    connect(&model, &PlayerModel::sliderFocusChanged, this, &EqualizerWindowView::followFocus);
}

EqualizerWindowView::~EqualizerWindowView()
{
    // The drag surfaces go first, while the model still exists: a drag held at this moment ends
    // through it.
    disconnect(&model_, nullptr, this, nullptr);
    // Both disconnects come before the deletes. Otherwise a signal during teardown could reach
    // followEQ or followFocus, which use bands_ and preamp_ after they are deleted.
    disconnect(&model_.player(), nullptr, this, nullptr);
    delete bands_;
    delete preamp_;
}

void EqualizerWindowView::followEQ()
{
    const AudioCore::EQState& eq = model_.player().eq();
    // Only a change of the enabled flag restyles ON, so a band step leaves it alone. The
    // comparison uses shown_ before it is replaced at the end.
    if (eq.isEnabled() != shown_.isEnabled()) {
        onStyle_->setSelected(eq.isEnabled());
        on_->update();
    }
    preamp_->setGain(eq.preamp());
    bands_->setGains(eq.gains());
    graph_->setEQ(eq);
    // Stored last, so the comparison above sees the previous state.
    shown_ = eq;
}

void EqualizerWindowView::followFocus()
{
    bands_->setFocus(model_.sliderFocus());
    preamp_->setFocus(model_.sliderFocus());
}

void EqualizerWindowView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    preparePainter(painter);
    // Only the background is painted here; each child draws its own sprites over it.
    SkinKit::SpriteDrawer(painter, skin()).draw(QStringLiteral("EQ_WINDOW_BACKGROUND"), QPointF(0, 0));
}

} // namespace Tavlen
