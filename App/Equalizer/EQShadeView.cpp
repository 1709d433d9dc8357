/*
 * Builds the shaded equalizer from a shaded title bar and two sliders. The title bar's shade
 * button toggles the equalizer's shade in the model's window state. The volume and balance sliders
 * write to the model on each change and end the model's slider drag on commit or cancel. The
 * model's volumeChanged and balanceChanged lead to followVolume and followBalance, which reset the
 * thumb sprite and the fraction. So the sprite tracks the value whether the change came from this
 * view or elsewhere. The destructor deletes the sliders itself, after cutting the model's
 * connections.
 */
#include "Equalizer/EQShadeView.h"

#include "Equalizer/EQTitleBarView.h"
#include "PlayerModel/PlayerModel.h"
#include "PlayerModel/WindowState.h"
#include "SkinWidgets/SkinSlider.h"

#include "SkinKit/Layout/EQLayout.h"
#include "SkinKit/Layout/MainSliders.h"

namespace Tavlen {

using SkinKit::MainSliders;

namespace {

// The suffix comes from the fraction's segment. Right is also what any case that does not return
// falls through to.
QString eqShadeThumb(const QString& base, double fraction)
{
    switch (MainSliders::shadeSegment(fraction)) {
    case MainSliders::ShadeSegment::left: return base + QStringLiteral("_LEFT");
    case MainSliders::ShadeSegment::center: return base + QStringLiteral("_CENTER");
    case MainSliders::ShadeSegment::right: break;
    }
    return base + QStringLiteral("_RIGHT");
}

const QString eqShadeVolumeBase = QStringLiteral("EQ_SHADE_VOLUME_SLIDER");
const QString eqShadeBalanceBase = QStringLiteral("EQ_SHADE_BALANCE_SLIDER");

} // namespace

EQShadeView::EQShadeView(const SkinKit::Skin& skin, PlayerModel& model, QPointer<QWidget> window,
                         double scale, QWidget* parent)
    : SkinWidget(skin, QRectF(QPointF(0, 0), SkinKit::EQLayout::shadeSize), scale, parent), model_(model),
      titleBar_(new EQTitleBarView(skin, true, [&model] { model.windowState().toggleShade(WindowDocking::WindowKind::equalizer); }, std::move(window),
                                   scale, this))
{
    // Shared by both sliders, for both commit and cancel, so the model's drag ends either way.
    const auto end = [&model] { model.endSliderDrag(); };
    const double volume = double(model.volume());
    // The same thumb name goes in twice, so holding the thumb does not change its look.
    volume_ = new SkinSlider(skin,
                             {MainSliders::eqShadeVolume, std::nullopt, eqShadeThumb(eqShadeVolumeBase, volume),
                              eqShadeThumb(eqShadeVolumeBase, volume), std::nullopt, volume},
                             scale, this);
    connect(volume_, &SkinSlider::changed, this, [&model](double p) { model.setVolume(float(p)); });
    // Balance is shown as a 0…1 fraction. The change handler maps it back with balanceForFraction.
    const double balance = MainSliders::fractionForBalance(model.balance());
    balance_ = new SkinSlider(
        skin,
        {MainSliders::eqShadeBalance, std::nullopt, eqShadeThumb(eqShadeBalanceBase, balance),
         eqShadeThumb(eqShadeBalanceBase, balance), std::nullopt, balance},
        scale, this);
    connect(balance_, &SkinSlider::changed, this,
            [&model](double p) { model.setBalance(MainSliders::balanceForFraction(p)); });
    for (SkinSlider* slider : {volume_, balance_}) {
        connect(slider, &SkinSlider::committed, this, end);
        connect(slider, &SkinSlider::cancelled, this, end);
    }
    connect(&model, &PlayerModel::volumeChanged, this, &EQShadeView::followVolume);
    connect(&model, &PlayerModel::balanceChanged, this, &EQShadeView::followBalance);
}

EQShadeView::~EQShadeView()
{
    // The sliders go first, while the model still exists: a drag held at this moment ends
    // through it.
    disconnect(&model_, nullptr, this, nullptr);
    delete volume_;
    delete balance_;
}

void EQShadeView::followVolume()
{
    const double f = double(model_.volume());
    // The names are set before the fraction, so the thumb is drawn with the sprite for its new
    // segment.
    volume_->setThumbNames(eqShadeThumb(eqShadeVolumeBase, f), eqShadeThumb(eqShadeVolumeBase, f));
    volume_->setFraction(f);
}

void EQShadeView::followBalance()
{
    const double f = MainSliders::fractionForBalance(model_.balance());
    balance_->setThumbNames(eqShadeThumb(eqShadeBalanceBase, f), eqShadeThumb(eqShadeBalanceBase, f));
    balance_->setFraction(f);
}

} // namespace Tavlen
