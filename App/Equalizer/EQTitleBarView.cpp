/*
 * Paints the title strip's background, chosen by shaded face and window activity. It owns shade
 * and close buttons that are shown only while the window is active. The buttons share a
 * TitleBarButtonGroup whose changed signal repaints both. wasActive_ records the last known active
 * state. Each activation event and each show compare against it, clear the group's clicked flag on
 * a change, refresh the buttons' visibility, and repaint.
 */
#include "Equalizer/EQTitleBarView.h"

#include "SkinWidgets/SpriteButton.h"
#include "SkinWidgets/TitleBarButtonStyle.h"

#include "SkinKit/Layout/EQLayout.h"
#include "SkinKit/Rendering/SpriteDrawer.h"

#include <QEvent>
#include <QPainter>

namespace Tavlen {

using SkinKit::EQLayout;

EQTitleBarView::EQTitleBarView(const SkinKit::Skin& skin, bool shaded, std::function<void()> toggleShade,
                               QPointer<QWidget> window, double scale, QWidget* parent)
    : SkinWidget(skin, QRectF(0, 0, EQLayout::windowSize.width(), EQLayout::titleBarHeight), scale, parent),
      shaded_(shaded),
      shadeButton_(new SpriteButton(
          skin, EQLayout::shadeButton, scale,
          std::make_unique<TitleBarButtonStyle>(
              std::nullopt,
              shaded ? QStringLiteral("EQ_MINIMIZE_BUTTON_ACTIVE") : QStringLiteral("EQ_MAXIMIZE_BUTTON_ACTIVE"),
              false, &group_),
          this)),
      closeButton_(new SpriteButton(
          skin, EQLayout::closeButton, scale,
          std::make_unique<TitleBarButtonStyle>(
              shaded ? QStringLiteral("EQ_SHADE_CLOSE_BUTTON") : QStringLiteral("EQ_CLOSE_BUTTON"),
              shaded ? QStringLiteral("EQ_SHADE_CLOSE_BUTTON_ACTIVE") : QStringLiteral("EQ_CLOSE_BUTTON_ACTIVE"),
              false, &group_),
          this))
{
    // The callback is moved into the lambda. An empty function makes the click do nothing.
    connect(shadeButton_, &QAbstractButton::clicked, this, [toggleShade = std::move(toggleShade)] {
        if (toggleShade)
            toggleShade();
    });
    // The QPointer is null without a controller or once the window is gone, and then the click
    // does nothing.
    connect(closeButton_, &QAbstractButton::clicked, this, [window] {
        if (window)
            window->close();
    });
    // Both buttons were given the same group, so both repaint when it changes.
    connect(&group_, &TitleBarButtonGroup::changed, this, [this] {
        shadeButton_->update();
        closeButton_->update();
    });
    // Seeding the state here means a later activation event clears the flag only on a real change.
    wasActive_ = isActive();
    followActivation();
}

bool EQTitleBarView::isActive() const
{
    // Active means the top-level window holding this widget is the active window. Without a
    // window, it is false.
    return window() && window()->isActiveWindow();
}

void EQTitleBarView::followActivation()
{
    const bool active = isActive();
    shadeButton_->setVisible(active);
    closeButton_->setVisible(active);
}

bool EQTitleBarView::event(QEvent* event)
{
    if (isActivationEvent(event)) {
        const bool active = isActive();
        // Repeated activation events with an unchanged state leave the group's flag alone.
        if (active != wasActive_)
            group_.setClicked(false);
        wasActive_ = active;
        followActivation();
        update();
    }
    return SkinWidget::event(event);
}

void EQTitleBarView::showEvent(QShowEvent* event)
{
    // The active state is read again on show, so the buttons and the flag match the window when
    // the strip appears.
    const bool active = isActive();
    if (active != wasActive_)
        group_.setClicked(false);
    wasActive_ = active;
    followActivation();
    SkinWidget::showEvent(event);
}

void EQTitleBarView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    preparePainter(painter);
    const bool active = isActive();
    QString name;
    // Four sprites in all: shaded or full, each active or inactive.
    if (shaded_)
        name = active ? QStringLiteral("EQ_SHADE_BACKGROUND_SELECTED") : QStringLiteral("EQ_SHADE_BACKGROUND");
    else
        name = active ? QStringLiteral("EQ_TITLE_BAR_SELECTED") : QStringLiteral("EQ_TITLE_BAR");
    SkinKit::SpriteDrawer(painter, skin()).draw(name, QPointF(0, 0));
}

} // namespace Tavlen
