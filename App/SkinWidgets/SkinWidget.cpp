/*
 * Joins QWidget with SkinPlacement and adds the activation-event test and pointer transparency for
 * subclasses.
 */
#include "SkinWidget.h"

#include <QEvent>

namespace Tavlen {

SkinWidget::SkinWidget(const SkinKit::Skin& skin, QRectF skinRect, double scale, QWidget* parent)
    : QWidget(parent), SkinPlacement(*this, skin, skinRect, scale)
{
}

bool SkinWidget::isActivationEvent(const QEvent* event)
{
    return event->type() == QEvent::ActivationChange || event->type() == QEvent::WindowActivate
        || event->type() == QEvent::WindowDeactivate;
}

void SkinWidget::setTransparentForPointer()
{
    // Qt then delivers mouse events at this widget to whatever lies beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

} // namespace Tavlen
