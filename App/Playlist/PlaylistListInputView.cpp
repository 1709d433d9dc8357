// The playlist list input: rows under the pointer, presses, drags, the wheel and the list's keys.
#include "Playlist/PlaylistListInputView.h"

#include "PlayerModel/PlaylistModel.h"

#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QRegion>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace Tavlen {

using SkinKit::PlaylistLayout;

namespace {

// Where the list view stands in the window, in skin pixels.
constexpr QPointF listInputOrigin{12, 23};

bool commandHeld(Qt::KeyboardModifiers modifiers)
{
    return modifiers & (Qt::ControlModifier | Qt::MetaModifier);
}

} // namespace

PlaylistListInputView::PlaylistListInputView(PlaylistModel& model, QWidget* parent)
    : QWidget(parent), model_(model)
{
    setFocusPolicy(Qt::ClickFocus);
    connect(&model_, &PlaylistModel::openMenuChanged, this, &PlaylistListInputView::updateMask);
    connect(&model_, &PlaylistModel::stepsChanged, this, &PlaylistListInputView::updateMask);
}

void PlaylistListInputView::setScale(double scale)
{
    if (scale == scale_)
        return;
    scale_ = scale;
    updateMask();
}

void PlaylistListInputView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updateMask();
}

void PlaylistListInputView::updateMask()
{
    const std::optional<PlaylistLayout::Menu> menu = model_.openMenu();
    if (!menu) {
        clearMask();
        return;
    }
    const PlaylistLayout layout(model_.steps());
    QList<QRectF> holes;
    for (const PlaylistLayout::MenuEntry& entry : layout.menuEntries(*menu))
        holes.append(entry.rect);
    holes.append(layout.menuBar(*menu).rect);
    QRegion region(rect());
    for (const QRectF& hole : holes) {
        const QRectF inView((hole.x() - listInputOrigin.x()) * scale_, (hole.y() - listInputOrigin.y()) * scale_,
                            hole.width() * scale_, hole.height() * scale_);
        region -= QRegion(inView.toAlignedRect());
    }
    setMask(region);
}

std::optional<int> PlaylistListInputView::row(double y) const
{
    if (!(y >= 0))
        return std::nullopt;
    const auto [first, end] = model_.visibleRange();
    const double row = double(first) + std::floor(y / PlaylistLayout::rowHeight);
    if (row >= double(end))
        return std::nullopt;
    return int(row);
}

std::optional<int> PlaylistListInputView::beginPress(const QMouseEvent& event)
{
    setFocus(Qt::MouseFocusReason);
    model_.setOpenMenu(std::nullopt);
    dragStartY_.reset();
    lastDiff_ = 0;
    return row(event.position().y() / scale_);
}

void PlaylistListInputView::mousePressEvent(QMouseEvent* event)
{
    // Accepted whatever the button, so no window drag behind the list starts.
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    const std::optional<int> pressed = beginPress(*event);
    if (!pressed) {
        model_.selectNone();
        return;
    }
    if (event->modifiers() & Qt::ShiftModifier) {
        model_.shiftClick(*pressed);
    } else if (commandHeld(event->modifiers())) {
        model_.commandClick(*pressed);
    } else {
        // A press on a selected row keeps the whole selection, so it can be dragged.
        if (!model_.isSelected(*pressed))
            model_.click(*pressed);
        dragStartY_ = event->position().y() / scale_;
    }
}

void PlaylistListInputView::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    const std::optional<int> pressed = beginPress(*event);
    if (!pressed) {
        model_.selectNone();
        return;
    }
    model_.playRow(*pressed);
}

void PlaylistListInputView::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    if (!dragStartY_)
        return;
    const QPointF p = event->position() / scale_;
    if (p.x() < 0 || p.x() > width() / scale_ || p.y() < 0 || p.y() > height() / scale_)
        return;
    const int diff = int(std::floor((p.y() - *dragStartY_) / PlaylistLayout::rowHeight));
    if (diff == lastDiff_)
        return;
    model_.dragSelected(diff - lastDiff_);
    lastDiff_ = diff;
}

void PlaylistListInputView::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    dragStartY_.reset();
}

void PlaylistListInputView::wheelEvent(QWheelEvent* event)
{
    event->accept();
    // Positive scrolls towards the end of the list; a notch of 120 is one 13-pixel row.
    const double delta = !event->pixelDelta().isNull()
        ? -double(event->pixelDelta().y()) / scale_
        : -double(event->angleDelta().y()) / 120.0 * PlaylistLayout::rowHeight;
    model_.wheel(delta);
}

bool PlaylistListInputView::isListKey(const QKeyEvent& event)
{
    switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Backspace:
    case Qt::Key_Delete: return true;
    default: return event.matches(QKeySequence::SelectAll);
    }
}

bool PlaylistListInputView::event(QEvent* event)
{
    // The list's keys win over the application's shortcuts (Ctrl+A) while the list has focus.
    if (event->type() == QEvent::ShortcutOverride && isListKey(*static_cast<QKeyEvent*>(event))) {
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

void PlaylistListInputView::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::SelectAll)) {
        model_.selectAll();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        const QSet<int>& selected = model_.selectedIndices();
        if (!selected.isEmpty())
            model_.playRow(*std::min_element(selected.begin(), selected.end()));
        return;
    }
    case Qt::Key_Backspace:
    case Qt::Key_Delete: model_.removeSelected(); return;
    default: event->ignore(); return;
    }
}

} // namespace Tavlen
