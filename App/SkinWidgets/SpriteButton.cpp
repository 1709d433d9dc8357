/*
 * Paints a QAbstractButton from its Style. The style is asked for a sprite using isDown() and the
 * tracked hover flag, and it is told through pressStarted() whenever Qt's pressed() signal fires.
 * enterEvent and leaveEvent keep hovered_ current and repaint.
 */
#include "SpriteButton.h"

#include "SkinKit/Rendering/SpriteDrawer.h"

#include <QPainter>

namespace Tavlen {

SpriteButton::SpriteButton(const SkinKit::Skin& skin, QRectF skinRect, double scale,
                           std::unique_ptr<Style> style, QWidget* parent)
    : QAbstractButton(parent), SkinPlacement(*this, skin, skinRect, scale), style_(std::move(style))
{
    // Forwarding pressed() lets a style record a press as soon as it begins, before any release or
    // click.
    connect(this, &QAbstractButton::pressed, this, [this] {
        if (style_)
            style_->pressStarted();
    });
}

SpriteButton::~SpriteButton() = default;

void SpriteButton::paintEvent(QPaintEvent*)
{
    if (!style_)
        return;
    const std::optional<QString> name = style_->spriteName(isDown(), hovered_);
    // No name means this state has no sprite, so whatever is behind the button shows through.
    if (!name)
        return;
    QPainter painter(this);
    preparePainter(painter);
    SkinKit::SpriteDrawer(painter, skin()).draw(*name, skinRect().topLeft());
}

void SpriteButton::enterEvent(QEnterEvent* event)
{
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void SpriteButton::leaveEvent(QEvent* event)
{
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

} // namespace Tavlen
