/*
 * A plain widget carrying a SkinPlacement, able to let pointer events pass through.
 */
#include "SkinWidget.h"

namespace Tavlen {

SkinWidget::SkinWidget(const SkinKit::Skin& skin, QRectF skinRect, double scale, QWidget* parent)
    : QWidget(parent), SkinPlacement(*this, skin, skinRect, scale)
{
}

void SkinWidget::setTransparentForPointer()
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

} // namespace Tavlen
