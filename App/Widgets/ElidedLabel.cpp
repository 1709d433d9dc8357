#include "ElidedLabel.h"

#include "PlainMarkup.h"

#include "Support/ControlCharacters.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

namespace Tavlen {

ElidedLabel::ElidedLabel(QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

QRect ElidedLabel::textRect() const
{
    const int inset = margin();
    return contentsRect().adjusted(inset, inset, -inset, -inset);
}

QString ElidedLabel::shownText() const
{
    return fontMetrics().elidedText(Support::shownOnOneLine(text()), Qt::ElideRight, qMax(0, textRect().width()));
}

bool ElidedLabel::isElided() const
{
    return shownText() != Support::shownOnOneLine(text());
}

QSize ElidedLabel::sizeHint() const
{
    // QLabel measures text() as it would lay it out, line breaks and all: the margins, frame and
    // indent it adds stay, the text's own size is that of the shown line.
    const QFontMetrics metrics = fontMetrics();
    return QLabel::sizeHint() - metrics.size(0, text()) + metrics.size(0, Support::shownOnOneLine(text()));
}

QSize ElidedLabel::minimumSizeHint() const
{
    // A letter and the ellipsis, with the label's margins.
    const QMargins margins = contentsMargins();
    const int width = fontMetrics().horizontalAdvance(QStringLiteral("M\u2026")) + margins.left() + margins.right()
                      + 2 * margin();
    return {width, QLabel::minimumSizeHint().height()};
}

bool ElidedLabel::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty()) {
        if (isElided())
            QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), PlainMarkup::from(text()), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QLabel::event(event);
}

void ElidedLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    drawFrame(&painter);
    const Qt::Alignment alignment = QStyle::visualAlignment(layoutDirection(), this->alignment());
    style()->drawItemText(&painter, textRect(), int(alignment), palette(), isEnabled(), shownText(),
                          foregroundRole());
}

} // namespace Tavlen
