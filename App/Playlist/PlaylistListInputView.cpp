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

// The keys that move the selection, alone or with Shift (which extends it).
bool isMoveKey(const QKeyEvent& event)
{
    if (event.modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier))
        return false;
    switch (event.key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End: return true;
    default: return false;
    }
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
    default: return isMoveKey(event) || event.matches(QKeySequence::SelectAll);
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

void PlaylistListInputView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The list takes the window's keys whenever it shows (a new window, the end of shade mode),
    // unless another widget of the window holds the focus.
    const QWidget* focused = window()->focusWidget();
    if (!focused || focused == window() || !focused->isVisible())
        setFocus(Qt::OtherFocusReason);
}

std::optional<int> PlaylistListInputView::keyRow() const
{
    const QSet<int>& selected = model_.selectedIndices();
    const int rowCount = int(model_.tracks().size());
    const std::optional<int> anchor = model_.selection().anchor;
    if (anchor && *anchor < rowCount) {
        // After a shift-click or Shift with a key the rows run from the anchor to the row last
        // reached: the keys go on from that end. Otherwise they go on from the anchor.
        if (selected.contains(*anchor) && selected.size() > 1) {
            const int low = *std::min_element(selected.begin(), selected.end());
            const int high = *std::max_element(selected.begin(), selected.end());
            if (high - low + 1 == selected.size() && (*anchor == low || *anchor == high))
                return *anchor == low ? high : low;
        }
        return anchor;
    }
    if (selected.isEmpty())
        return std::nullopt;
    return *std::min_element(selected.begin(), selected.end());
}

void PlaylistListInputView::moveSelection(const QKeyEvent& event)
{
    const int rowCount = int(model_.tracks().size());
    if (rowCount == 0)
        return;
    const std::optional<int> from = keyRow();
    const int page = int(std::max<qint64>(model_.visibleRows(), 1));
    const auto [first, end] = model_.visibleRange();
    // Without a row to move from, the arrows and pages start at the top visible row.
    int to = first;
    switch (event.key()) {
    case Qt::Key_Up: to = from ? *from - 1 : first; break;
    case Qt::Key_Down: to = from ? *from + 1 : first; break;
    case Qt::Key_PageUp: to = from ? *from - page : first; break;
    case Qt::Key_PageDown: to = from ? *from + page : first; break;
    case Qt::Key_Home: to = 0; break;
    case Qt::Key_End: to = rowCount - 1; break;
    default: return;
    }
    to = std::clamp(to, 0, rowCount - 1);
    // Shift extends from the anchor as a shift-click does; without an anchor it selects the row.
    const std::optional<int> anchor = model_.selection().anchor;
    if ((event.modifiers() & Qt::ShiftModifier) && anchor && *anchor < rowCount)
        model_.shiftClick(to);
    else
        model_.click(to);
    // The row reached stays in view.
    if (to < first)
        model_.scroll(to - first);
    else if (to >= end)
        model_.scroll(to - end + 1);
}

void PlaylistListInputView::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::SelectAll)) {
        model_.selectAll();
        return;
    }
    if (isMoveKey(*event)) {
        model_.setOpenMenu(std::nullopt);
        moveSelection(*event);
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
