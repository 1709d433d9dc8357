/*
 * Paints a museum grid cell and turns clicks in it into primaryActionRequested. paint() draws the
 * thumbnail and, for downloaded items, a badge. Below it comes a caption row with the action
 * control right-aligned and the elided name filling what is left. The control is a spinning arc
 * while RunningRole is true, and otherwise a push button labelled from ActionRole. editorEvent()
 * records in pressedRow_ the row whose button took a press, and paint() reads it for the sunken
 * look. A click fires only when press and release both land on that row's button; a double click
 * on the thumbnail also fires.
 */
#include "MuseumCellDelegate.h"

#include "Widgets/LibraryStyle.h"
#include "Widgets/SymbolIcon.h"

#include "Support/ControlCharacters.h"
#include "MuseumGridModel.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>

namespace Tavlen {

namespace {

// Side of the square spinner, which is also the control's width when the label is empty.
constexpr int museumCellSpinnerSide = 12;
// Space added on each side of the button label.
constexpr int museumCellButtonPadding = 8;

QString museumBadgeText()
{
    return QStringLiteral("Downloaded");
}

} // namespace

MuseumCellDelegate::MuseumCellDelegate(QObject* parent) : SkinsGridCellDelegate(parent) {}

int MuseumCellDelegate::captionHeight() const
{
    // The caption font's line height plus 6 pixels of margin.
    return QFontMetrics(LibraryStyle::caption()).height() + 6;
}

QRect MuseumCellDelegate::actionRect(const QRect& gridRect, const QString& label) const
{
    const QRect row = captionRect(gridRect);
    // An empty label gives the spinner's width. Otherwise a label 60 pixels wide gives a button of
    // 60 + 2 × 8 = 76 pixels.
    const int width = label.isEmpty() ? museumCellSpinnerSide
                                      : QFontMetrics(LibraryStyle::caption()).horizontalAdvance(label)
                                            + 2 * museumCellButtonPadding;
    // QRect::right() is left + width - 1, hence the + 1, which puts the control's right edge on
    // the row's right edge.
    return QRect(row.right() + 1 - width, row.top(), width, row.height());
}

QRect MuseumCellDelegate::badgeRect(const QRect& gridRect) const
{
    const QRect area = thumbnailRect(gridRect);
    const QFontMetrics metrics(LibraryStyle::caption2());
    const int icon = metrics.height();
    // Made of 5 px padding, an icon as wide as a text line, a 3 px gap, the text and 5 px padding;
    // paint() places the icon and text with the same offsets.
    const int width = 5 + icon + 3 + metrics.horizontalAdvance(museumBadgeText()) + 5;
    const int height = metrics.height() + 2;
    // Sits 4 px in from the thumbnail's top-right corner.
    return QRect(area.right() + 1 - 4 - width, area.top() + 4, width, height);
}

void MuseumCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Matched by the restore just before paintFocus(), so the font and pen set here do not leak
    // into the focus frame or other cells.
    painter->save();
    const QString name = index.data(MuseumGridModel::DisplayNameRole).toString();
    const QRect thumbnail = thumbnailRect(option.rect);
    paintThumbnail(*painter, thumbnail, index, name);

    if (index.data(MuseumGridModel::DownloadedRole).toBool()) {
        const QRect badge = badgeRect(option.rect);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->setPen(Qt::NoPen);
        const qreal radius = badge.height() / 2.0;
        // A translucent green layer under a translucent layer in the palette's base colour gives a
        // faint green tint that follows the palette.
        QColor green(Qt::green);
        green.setAlphaF(0.35f);
        painter->setBrush(green);
        painter->drawRoundedRect(QRectF(badge), radius, radius);
        QColor base = QApplication::palette().color(QPalette::Base);
        base.setAlphaF(0.75f);
        painter->setBrush(base);
        painter->drawRoundedRect(QRectF(badge), radius, radius);
        const QFont font = LibraryStyle::caption2();
        const QFontMetrics metrics(font);
        const int icon = metrics.height();
        SymbolIcon::icon(QStringLiteral("checkmark.circle.fill"))
            .paint(painter, QRect(badge.left() + 5, badge.top() + 1, icon, icon));
        painter->setFont(font);
        painter->setPen(QApplication::palette().color(QPalette::WindowText));
        painter->drawText(badge.adjusted(5 + icon + 3, 1, -5, -1), Qt::AlignVCenter, museumBadgeText());
        painter->restore();
    }

    // Name row: the control at its ideal size first, the name gives way.
    const QRect row = captionRect(option.rect);
    const bool running = index.data(MuseumGridModel::RunningRole).toBool();
    const QString label = index.data(MuseumGridModel::ActionRole).toString();
    // While running, the label is ignored and the control takes the spinner's width.
    const QRect control = actionRect(option.rect, running ? QString() : label);
    const QFont font = LibraryStyle::caption();
    painter->setFont(font);
    if (running) {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, true);
        QPen pen(LibraryStyle::secondary(), 1.5);
        pen.setCapStyle(Qt::RoundCap);
        painter->setPen(pen);
        const QRect circle(control.left(), control.top() + (control.height() - museumCellSpinnerSide) / 2,
                           museumCellSpinnerSide, museumCellSpinnerSide);
        // Qt angles are sixteenths of a degree. The arc spans 270°, and its start moves 30°
        // clockwise for each step of spinnerStep_.
        painter->drawArc(circle.adjusted(1, 1, -1, -1), -spinnerStep_ * 30 * 16, 270 * 16);
        painter->restore();
    }
    else {
        QStyleOptionButton button;
        button.rect = control;
        button.text = label;
        button.fontMetrics = QFontMetrics(font);
        // Sunken only for the row whose button editorEvent() saw pressed.
        button.state = QStyle::State_Enabled
                       | (pressedRow_ == index.row() ? QStyle::State_Sunken : QStyle::State_Raised);
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_PushButton, &button, painter, widget);
    }
    // The name gets the space left of the control less a 4 px gap, clamped at zero for narrow
    // cells.
    const int nameWidth = std::max(0, control.left() - 4 - row.left());
    painter->setPen(QApplication::palette().color(QPalette::WindowText));
    painter->drawText(QRect(row.left(), row.top(), nameWidth, row.height()), Qt::AlignVCenter,
                      QFontMetrics(font).elidedText(Support::shownOnOneLine(name), Qt::ElideMiddle, nameWidth));
    painter->restore();
    // Drawn after the restore, using the painter's state from before the cell was painted.
    paintFocus(*painter, option);
}

bool MuseumCellDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                                     const QModelIndex& index)
{
    const auto type = event->type();
    // Other event types are left to default handling.
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::MouseButtonDblClick)
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    const QPoint at = mouse->position().toPoint();
    const bool running = index.data(MuseumGridModel::RunningRole).toBool();
    // A running row has no button, so an empty rectangle makes every press miss it.
    const QRect button = running ? QRect() : actionRect(option.rect, index.data(MuseumGridModel::ActionRole).toString());
    // A double click is consumed anywhere in the cell but acts only on the thumbnail.
    if (type == QEvent::MouseButtonDblClick) {
        if (thumbnailRect(option.rect).contains(at))
            Q_EMIT primaryActionRequested(index.row());
        return true;
    }
    // The pressed look shows while the button is held.
    const auto repaint = [&option] {
        // Repaints the whole viewport of the owning view; nothing is repainted when the widget is
        // not an item view.
        if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget))
            view->viewport()->update();
    };
    if (type == QEvent::MouseButtonPress) {
        // A press outside the button clears pressedRow_, so no later release can count as a click.
        pressedRow_ = button.contains(at) ? index.row() : -1;
        repaint();
        return true;
    }
    // The release counts only on the button of the row that took the press; releasing elsewhere
    // just clears the pressed look.
    const bool clicked = pressedRow_ == index.row() && button.contains(at);
    pressedRow_ = -1;
    repaint();
    if (clicked)
        Q_EMIT primaryActionRequested(index.row());
    // Left-button presses, releases and double clicks always report handled, whether or not they
    // acted.
    return true;
}

} // namespace Tavlen
