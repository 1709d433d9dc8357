/*
 * Hosts the equalizer window's content as one face at a time: the full window view, the shade
 * strip, or a no-skin placeholder, built by buildFace from the model's skin and shade state.
 * followSkin rebuilds only when skin presence or, with a skin, the shade state changed. Otherwise
 * it hands the new skin to the existing face. followScale keeps the face and rescales it. The
 * widget's fixed size is 275 by 116 skin pixels, or 275 by 14 when shaded, times the scale.
 */
#include "Equalizer/EqualizerView.h"

#include "Equalizer/EQShadeView.h"
#include "Equalizer/EqualizerWindowView.h"
#include "SkinWidgets/NoSkinPlaceholder.h"
#include "Window/SkinWindow.h"
#include "Window/SkinWindowController.h"
#include "PlayerModel/WindowState.h"

#include <cmath>

namespace Tavlen {

EqualizerView::EqualizerView(SkinViewEnvironment environment, QWidget* parent)
    : QWidget(parent), environment_(std::move(environment)), model_(environment_.model)
{
    setFocusPolicy(Qt::NoFocus);
    resizeToFrame();
    buildFace();
    connect(&model_, &PlayerModel::skinChanged, this, &EqualizerView::followSkin);
    // shadeChanged fires for every window kind, and only the equalizer's own shade is followed.
    connect(&model_.windowState(), &WindowState::shadeChanged, this, [this](WindowDocking::WindowKind kind) {
        if (kind == WindowDocking::WindowKind::equalizer)
            followSkin();
    });
    connect(&model_.windowState(), &WindowState::scaleChanged, this, &EqualizerView::followScale);
    // The placeholder's text follows notices and errors. Without a placeholder there is nothing to
    // update.
    const auto description = [this] {
        if (placeholder_)
            placeholder_->setDescription(model_.placeholderText());
    };
    connect(&model_, &PlayerModel::noticeChanged, this, description);
    connect(&model_, &PlayerModel::errorMessageChanged, this, description);
}

EqualizerView::~EqualizerView()
{
    // The face is deleted here, before QWidget's destructor removes the remaining children, so its
    // teardown runs while this view's members still exist.
    delete face();
}

int EqualizerView::heightSkinPixels() const
{
    // 14 is the shaded strip's height and 116 the full window's, both in skin pixels.
    return model_.windowState().isShaded(WindowDocking::WindowKind::equalizer) ? 14 : 116;
}

QWidget* EqualizerView::face() const
{
    if (windowFace_)
        return windowFace_;
    if (shadeFace_)
        return shadeFace_;
    return placeholder_;
}

void EqualizerView::resizeToFrame()
{
    const double s = model_.windowState().scale();
    // For example, shaded at scale 1.5: 275 × 1.5 = 412.5 rounds to 413, and 14 × 1.5 = 21.
    setFixedSize(int(std::lround(275 * s)), int(std::lround(heightSkinPixels() * s)));
}

void EqualizerView::buildFace()
{
    // Whichever face is set goes before the new one is made.
    delete face();
    const double s = model_.windowState().scale();
    // These flags let followSkin tell later whether the face must be rebuilt.
    shownSkin_ = model_.skin().has_value();
    shownShaded_ = model_.windowState().isShaded(WindowDocking::WindowKind::equalizer);
    QWidget* made = nullptr;
    if (const std::optional<SkinKit::Skin>& skin = model_.skin()) {
        SkinWindowController* controller = environment_.controller;
        // Without a controller the window is null, and the close button does nothing.
        QPointer<QWidget> window = controller ? &controller->window() : nullptr;
        if (shownShaded_)
            made = shadeFace_ = new EQShadeView(*skin, model_, window, s, this);
        else
            made = windowFace_ = new EqualizerWindowView(*skin, model_, window, s, this);
    } else {
        auto* placeholder = new NoSkinPlaceholder(model_.placeholderText(), heightSkinPixels(), s, this);
        placeholder->addButton(QStringLiteral("Open Skin\u2026"), QString(), [this] { model_.openSkin(); });
        made = placeholder_ = placeholder;
    }
    // A child made after its parent is shown stays hidden until shown explicitly.
    if (isVisible())
        made->show();
}

void EqualizerView::followSkin()
{
    resizeToFrame();
    // A shade change without a skin does not rebuild, because the placeholder only needs a new
    // height, set below.
    if (model_.skin().has_value() != shownSkin_ || (shownSkin_ && model_.windowState().isShaded(WindowDocking::WindowKind::equalizer) != shownShaded_)) {
        buildFace();
        return;
    }
    // Same placeholder, resized for the current height and scale.
    if (placeholder_) {
        placeholder_->setFrame(heightSkinPixels(), model_.windowState().scale());
        return;
    }
    // Same kind of face: it is kept and given the new skin.
    if (windowFace_)
        windowFace_->setSkin(*model_.skin());
    if (shadeFace_)
        shadeFace_->setSkin(*model_.skin());
}

void EqualizerView::followScale()
{
    resizeToFrame();
    // A scale change never rebuilds. The face present is rescaled, and the placeholder resized.
    if (windowFace_)
        windowFace_->setScale(model_.windowState().scale());
    if (shadeFace_)
        shadeFace_->setScale(model_.windowState().scale());
    if (placeholder_)
        placeholder_->setFrame(heightSkinPixels(), model_.windowState().scale());
}

} // namespace Tavlen
