#include "Equalizer/EqualizerView.h"

#include "Equalizer/EQShadeView.h"
#include "Equalizer/EqualizerWindowView.h"
#include "SkinWidgets/NoSkinPlaceholder.h"
#include "Window/SkinWindow.h"
#include "Window/SkinWindowController.h"

#include <cmath>

namespace Tavlen {

EqualizerView::EqualizerView(SkinViewEnvironment environment, QWidget* parent)
    : QWidget(parent), environment_(std::move(environment)), model_(environment_.model)
{
    setFocusPolicy(Qt::NoFocus);
    resizeToFrame();
    buildFace();
    connect(&model_, &PlayerModel::skinChanged, this, &EqualizerView::followSkin);
    connect(&model_, &PlayerModel::isEQWindowShadedChanged, this, &EqualizerView::followSkin);
    connect(&model_, &PlayerModel::scaleChanged, this, &EqualizerView::followScale);
    const auto description = [this] {
        if (placeholder_)
            placeholder_->setDescription(model_.placeholderText());
    };
    connect(&model_, &PlayerModel::noticeChanged, this, description);
    connect(&model_, &PlayerModel::errorMessageChanged, this, description);
}

EqualizerView::~EqualizerView()
{
    delete face();
}

int EqualizerView::heightSkinPixels() const
{
    return model_.isEQWindowShaded() ? 14 : 116;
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
    const double s = model_.scale();
    setFixedSize(int(std::lround(275 * s)), int(std::lround(heightSkinPixels() * s)));
}

void EqualizerView::buildFace()
{
    delete face();
    const double s = model_.scale();
    shownSkin_ = model_.skin().has_value();
    shownShaded_ = model_.isEQWindowShaded();
    QWidget* made = nullptr;
    if (const std::optional<SkinKit::Skin>& skin = model_.skin()) {
        SkinWindowController* controller = environment_.controller;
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
    if (isVisible())
        made->show();
}

void EqualizerView::followSkin()
{
    resizeToFrame();
    if (model_.skin().has_value() != shownSkin_ || (shownSkin_ && model_.isEQWindowShaded() != shownShaded_)) {
        buildFace();
        return;
    }
    if (placeholder_) {
        placeholder_->setFrame(heightSkinPixels(), model_.scale());
        return;
    }
    if (windowFace_)
        windowFace_->setSkin(*model_.skin());
    if (shadeFace_)
        shadeFace_->setSkin(*model_.skin());
}

void EqualizerView::followScale()
{
    resizeToFrame();
    if (windowFace_)
        windowFace_->setScale(model_.scale());
    if (shadeFace_)
        shadeFace_->setScale(model_.scale());
    if (placeholder_)
        placeholder_->setFrame(heightSkinPixels(), model_.scale());
}

} // namespace Tavlen
