/*
 * A QListView whose selection the owner drives: it shows the owner's selectedRow_ and reports a
 * user's pick as rowChosen, then puts the owner's value back; in own-selection mode the user's
 * multi-selection stands instead. It keeps the span of rows in view in visible_ and reports
 * changes as rowsEntered and rowsLeft. Those checks run at once after a scroll, and on a
 * zero-delay timer after resizes, shows and model changes. The focus row is kept on rows that are
 * enabled and selectable, both on cursor moves and when rows are removed. Menus, keys and
 * double-clicks become signals carrying the rows acted on, and drags and drops go through an
 * owner-set payload function and drop rule, always as copies.
 */
#include "LibraryListView.h"

#include "LibraryListAccessible.h"

#include <algorithm>

#include <QContextMenuEvent>
#include <QDrag>
#include <QDropEvent>
#include <QMetaMethod>
#include <QItemSelectionModel>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>

namespace Tavlen {

LibraryListView::LibraryListView(QWidget* parent) : QListView(parent)
{
    // Installing before Qt first asks for an interface makes it build a LibraryListAccessible for
    // this view; install is idempotent, so each view calls it.
    LibraryListAccessible::install();
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setLayoutMode(QListView::SinglePass);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Hover repaints only the rows the pointer entered and left.
    viewport()->setAttribute(Qt::WA_Hover);
    // A slim, flat scroll bar: the handle over a clear track, no arrow buttons. It repaints on
    // every scroll step, and the default style's gradient bar cost more than the rows it scrolled.
    verticalScrollBar()->setStyleSheet(QStringLiteral(
        "QScrollBar:vertical { width: 11px; background: transparent; margin: 0; }"
        "QScrollBar::handle:vertical { background: palette(mid); border-radius: 3px; margin: 2px; min-height: 24px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }"));
}

void LibraryListView::setModel(QAbstractItemModel* model)
{
    // Dropping every connection from the old model to this view stops its row signals from driving
    // checks, selection or focus after the switch.
    if (QAbstractItemModel* old = this->model())
        disconnect(old, nullptr, this, nullptr);
    QListView::setModel(model);
    // The old span counted the old model's rows, so it is cleared without rowsLeft; the next check
    // then reports the new rows in view as entered.
    visible_.reset();
    if (model) {
        connect(model, &QAbstractItemModel::rowsInserted, this, &LibraryListView::scheduleCheck);
        connect(model, &QAbstractItemModel::rowsRemoved, this, &LibraryListView::scheduleCheck);
        // A reset invalidates every row number, so the rows in view are first reported as left;
        // the scheduled check reports them as entered again.
        connect(model, &QAbstractItemModel::modelReset, this, [this] {
            forgetRowsInView();
            applySelection();
            scheduleCheck();
        });
        // Row numbers shift on insert and remove, so the selection is reapplied from selectedRow_
        // as it now stands: it is cleared if that row is past the end or cannot be chosen.
        connect(model, &QAbstractItemModel::rowsInserted, this, &LibraryListView::applySelection);
        connect(model, &QAbstractItemModel::rowsRemoved, this, &LibraryListView::applySelection);
        for (const auto changed : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
            connect(model, changed, this, &LibraryListView::keepFocusRowChoosable);
        connect(model, &QAbstractItemModel::modelReset, this, &LibraryListView::keepFocusRowChoosable);
    }
    // QListView::setModel makes a new selection model, so its selectionChanged has to be connected
    // again on each call.
    if (selectionModel())
        connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &LibraryListView::selectionEdited);
    applySelection();
    scheduleCheck();
}

void LibraryListView::showSelectedRow(std::optional<int> row)
{
    // The row is kept even while the model is shorter; for example, selectedRow_ 5 with 3 rows
    // shows nothing, and row 5 is selected once rowsInserted brings the count to 6. std::nullopt
    // clears the selection.
    selectedRow_ = row;
    applySelection();
}

void LibraryListView::applySelection()
{
    // In own-selection mode the user's selection stands and selectedRow_ is not shown.
    if (ownSelection_ || !selectionModel() || !model())
        return;
    // applying_ marks these selection changes as the view's own, so selectionEdited does not echo
    // them back as rowChosen.
    applying_ = true;
    const QModelIndex index =
        selectedRow_ && *selectedRow_ < model()->rowCount() ? model()->index(*selectedRow_, 0) : QModelIndex();
    if (isChoosable(index))
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    else
        selectionModel()->clearSelection();
    applying_ = false;
}

void LibraryListView::selectionEdited()
{
    if (applying_ || ownSelection_)
        return;
    const QModelIndexList rows = selectionModel()->selectedRows();
    // A slot on rowChosen may delete the view; the QPointer tells whether applySelection can still
    // run. If the owner did not change selectedRow_, the user's pick is undone here.
    const QPointer<LibraryListView> self(this);
    if (!rows.isEmpty())
        Q_EMIT rowChosen(rows.first().row());
    // The owner's value is what shows, whatever the user did.
    if (self)
        applySelection();
}

void LibraryListView::resizeEvent(QResizeEvent* event)
{
    QListView::resizeEvent(event);
    scheduleCheck();
}

void LibraryListView::scrollContentsBy(int dx, int dy)
{
    QListView::scrollContentsBy(dx, dy);
    // Scrolling checks at once rather than on the timer, so rowsEntered follows each scroll step.
    checkRowsInView();
}

void LibraryListView::showEvent(QShowEvent* event)
{
    QListView::showEvent(event);
    scheduleCheck();
}

void LibraryListView::hideEvent(QHideEvent* event)
{
    QListView::hideEvent(event);
    // Rows shown again later come into view again.
    forgetRowsInView();
}

// Several triggers in one pass of the event loop, such as a resize plus inserted rows, collapse
// into one check. That check runs after control returns to the loop, and the timer's context
// object drops it if the view is gone.
void LibraryListView::scheduleCheck()
{
    if (checkPending_)
        return;
    checkPending_ = true;
    QTimer::singleShot(0, this, [this] {
        checkPending_ = false;
        checkRowsInView();
    });
}

void LibraryListView::forgetRowsInView()
{
    // Every row of the remembered span counts as left; for example, span (4, 7) emits rowsLeft [4,
    // 5, 6, 7]. With no span nothing is emitted.
    const auto before = visible_;
    visible_.reset();
    if (!before)
        return;
    QList<int> left;
    for (int row = before->first; row <= before->second; ++row)
        left.append(row);
    Q_EMIT rowsLeft(left);
}

void LibraryListView::recheckRowsInView()
{
    // Every row in view is reported as left and then, on the next check, as entered again.
    forgetRowsInView();
    scheduleCheck();
}

void LibraryListView::checkRowsInView()
{
    std::optional<std::pair<int, int>> now;
    if (model() && model()->rowCount() > 0 && isVisible()) {
        // Pending item layout is done first, so indexAt sees the current rows and geometry.
        executeDelayedItemsLayout();
        const QRect area = viewport()->rect();
        // Probing one pixel inside the top and bottom edges finds the rows at the viewport's ends.
        // When no row is at the bottom (a list shorter than the viewport), the span runs to the
        // model's last row.
        const QModelIndex top = indexAt(QPoint(1, 1));
        if (top.isValid()) {
            QModelIndex bottom = indexAt(QPoint(1, area.height() - 1));
            int last = bottom.isValid() ? bottom.row() : model()->rowCount() - 1;
            // Skins window: a grid's last row in view runs on to its last column.
            if (viewMode() == QListView::IconMode && gridSize().width() > 0 && bottom.isValid()) {
                // The bottom probe at x = 1 hits the first cell of the last grid row in view; for
                // example, a 500-pixel viewport with a 120-pixel grid has 4 columns, so bottom row
                // 12 gives last = min(rowCount - 1, 15).
                const int columns = std::max(1, area.width() / gridSize().width());
                last = std::min(model()->rowCount() - 1, bottom.row() + columns - 1);
            }
            now = std::pair<int, int>(top.row(), last);
        }
    }
    const auto before = visible_;
    visible_ = now;
    // With nothing in view (hidden, empty, or no row at the top), the old span is put back briefly
    // so that forgetRowsInView reports it as left and clears it.
    if (!now) {
        if (before) {
            visible_ = before;
            forgetRowsInView();
        }
        return;
    }
    QList<int> entered;
    // Only rows outside the old span count as entered; for example, scrolling from (10, 20) to
    // (14, 24) enters 21–24 and leaves 10–13, with rowsLeft emitted first.
    for (int row = now->first; row <= now->second; ++row) {
        if (!before || row < before->first || row > before->second)
            entered.append(row);
    }
    // Skins window: rows that went out of view.
    if (before) {
        QList<int> left;
        for (int row = before->first; row <= before->second; ++row) {
            if (row < now->first || row > now->second)
                left.append(row);
        }
        if (!left.isEmpty())
            Q_EMIT rowsLeft(left);
    }
    if (!entered.isEmpty())
        Q_EMIT rowsEntered(entered);
}

// Row actions -----------------------------------------------------------------------------------

void LibraryListView::setOwnSelection(bool own)
{
    // ExtendedSelection lets the user pick several rows. Turning own mode on clears the owner's
    // row from view, and turning it off shows selectedRow_ again.
    ownSelection_ = own;
    setSelectionMode(own ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    if (own && selectionModel())
        selectionModel()->clearSelection();
    else
        applySelection();
}

QList<int> LibraryListView::selectedRowsInOrder() const
{
    QList<int> rows;
    if (!selectionModel())
        return rows;
    for (const QModelIndex& index : selectionModel()->selectedRows())
        rows << index.row();
    // selectedRows follows the order of selection, so sorting gives ascending row numbers.
    std::sort(rows.begin(), rows.end());
    return rows;
}

QList<int> LibraryListView::actedRows(int row) const
{
    // A row inside the selection acts with the whole selection, and a row outside it acts alone;
    // for example, with [2, 5, 7] selected, row 5 gives [2, 5, 7] and row 3 gives [3]. No row
    // gives an empty list.
    if (row < 0)
        return {};
    const QList<int> selected = selectedRowsInOrder();
    if (selected.contains(row))
        return selected;
    return {row};
}

void LibraryListView::setDragPayload(std::function<QMimeData*(int row)> payload)
{
    dragPayload_ = std::move(payload);
    refreshDragDropMode();
}

void LibraryListView::setDropRule(DropRule rule)
{
    dropRule_ = std::move(rule);
    refreshDragDropMode();
}

void LibraryListView::refreshDragDropMode()
{
    // Dragging needs a payload function and dropping needs a drop rule; each is on only while its
    // function is set.
    const bool drags = bool(dragPayload_);
    const bool drops = bool(dropRule_);
    setDragEnabled(drags);
    if (drags && drops)
        setDragDropMode(QAbstractItemView::DragDrop);
    else if (drags)
        setDragDropMode(QAbstractItemView::DragOnly);
    else if (drops)
        setDragDropMode(QAbstractItemView::DropOnly);
    else
        setDragDropMode(QAbstractItemView::NoDragDrop);
    // Drags arrive at the viewport.
    viewport()->setAcceptDrops(drops);
    setDefaultDropAction(Qt::CopyAction);
}

LibraryListView::DropPlace LibraryListView::dropPlace(const QPoint& position, bool fromThisView) const
{
    DropPlace place;
    place.fromThisView = fromThisView;
    const QModelIndex index = indexAt(position);
    if (!index.isValid()) {
        place.gap = model() ? model()->rowCount() : 0;
        return place;
    }
    place.row = index.row();
    // Above the row's vertical centre the gap is before the row, and below it the gap is after;
    // for example, row 3 spanning y 60–80 with a drop at y 75 gives gap 4. Off any row the gap is
    // rowCount and row keeps DropPlace's default.
    place.gap = position.y() < visualRect(index).center().y() ? index.row() : index.row() + 1;
    return place;
}

bool LibraryListView::dropRuleTakes(QDropEvent& event, bool perform)
{
    const QMimeData* data = event.mimeData();
    if (!dropRule_ || !data)
        return false;
    // The drag counts as internal whether its source is the view or its viewport.
    const bool fromThisView = event.source() == this || event.source() == viewport();
    return dropRule_(*data, dropPlace(event.position().toPoint(), fromThisView), perform);
}

void LibraryListView::dragEnterEvent(QDragEnterEvent* event)
{
    // Without a drop rule, QListView's own handling applies.
    if (!dropRule_) {
        QListView::dragEnterEvent(event);
        return;
    }
    // Entering anywhere is fine; dragMoveEvent decides row by row.
    if (event->mimeData()) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void LibraryListView::dragMoveEvent(QDragMoveEvent* event)
{
    if (!dropRule_) {
        QListView::dragMoveEvent(event);
        return;
    }
    // While moving, the rule is asked with perform false, only to say whether it would take the
    // data at this place; dropEvent asks again with perform true.
    if (dropRuleTakes(*event, false)) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void LibraryListView::dropEvent(QDropEvent* event)
{
    if (!dropRule_) {
        QListView::dropEvent(event);
        return;
    }
    // A copy, also for a move within the list: the owner moved the row through its model.
    if (dropRuleTakes(*event, true)) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

QMimeData* LibraryListView::dragPayloadFor(int row) const
{
    if (!dragPayload_ || !model() || row < 0 || row >= model()->rowCount())
        return nullptr;
    return dragPayload_(row);
}

void LibraryListView::mousePressEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    // The menu opens on the press, and the press never reaches QListView, so the selection and the
    // focus row stay as they were.
    if (event->button() == Qt::RightButton) {
        requestMenu(index, event->globalPosition().toPoint());
        event->accept();
        return;
    }
    // Remembered for startDrag, which drags this row alone.
    pressedRow_ = index.isValid() ? index.row() : -1;
    QListView::mousePressEvent(event);
}

void LibraryListView::requestMenu(int row)
{
    // When opened from the keyboard, the row is scrolled into view and the menu is placed at its
    // centre; with no valid row, it goes to the viewport's top-left corner.
    const QModelIndex index = model() && row >= 0 && row < model()->rowCount() ? model()->index(row, 0) : QModelIndex();
    QPoint at(0, 0);
    if (index.isValid()) {
        scrollTo(index);
        at = visualRect(index).center();
    }
    requestMenu(index, viewport()->mapToGlobal(at));
}

void LibraryListView::requestMenu(const QModelIndex& index, const QPoint& globalPosition)
{
    // The menu never changes the selection; rows that cannot be selected act on nothing.
    const int row = index.isValid() ? index.row() : -1;
    const bool selectable = index.isValid() && (index.flags() & Qt::ItemIsSelectable);
    Q_EMIT contextMenuRequested(row, selectable ? actedRows(row) : QList<int>(), globalPosition);
}

void LibraryListView::contextMenuEvent(QContextMenuEvent* event)
{
    // Qt's X11 back end follows the Menu key with a keyboard context-menu event; when the key
    // opened a menu, that menu takes the event instead.
    if (event->reason() == QContextMenuEvent::Keyboard) {
        requestMenu(currentIndex().isValid() ? currentIndex().row() : -1);
        event->accept();
        return;
    }
    QListView::contextMenuEvent(event);
}

void LibraryListView::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QPointer<LibraryListView> self(this);
    // QListView's double-click handling emits signals whose slots may delete the view.
    QListView::mouseDoubleClickEvent(event);
    if (!self || event->button() != Qt::LeftButton)
        return;
    const QModelIndex index = indexAt(event->position().toPoint());
    // Rows that cannot be selected, and rows for which opens is true, get no primaryAction here.
    if (!index.isValid() || !(index.flags() & Qt::ItemIsSelectable) || opens(index.row()))
        return;
    Q_EMIT primaryAction(actedRows(index.row()));
}

void LibraryListView::keyPressEvent(QKeyEvent* event)
{
    // The Menu key without modifiers and Shift+F10 both open the menu for the focus row.
    const bool menuKey = event->key() == Qt::Key_Menu && event->modifiers() == Qt::NoModifier;
    const bool shiftF10 = event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier;
    if (menuKey || shiftF10) {
        requestMenu(currentIndex().isValid() ? currentIndex().row() : -1);
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        // Return first acts on the focus row. Only when it cannot act does primaryAction carry the
        // selection: the user's rows in own mode, otherwise selectedRow_, possibly empty.
        if (actOnFocusedRow(true))
            return;
        QList<int> rows = ownSelection_ ? selectedRowsInOrder()
                                        : (selectedRow_ ? QList<int>{*selectedRow_} : QList<int>{});
        Q_EMIT primaryAction(rows);
        return;
    }
    // In own-selection mode, Space goes to QListView's own key handling unless opens is true for
    // the focus row.
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier
        && (!ownSelection_ || opens(currentIndex().row()))) {
        event->accept();
        actOnFocusedRow(false);
        return;
    }
    // Delete is taken only while something listens to deleteRequested; otherwise QListView gets
    // the key.
    if (event->matches(QKeySequence::Delete)
        && isSignalConnected(QMetaMethod::fromSignal(&LibraryListView::deleteRequested))) {
        Q_EMIT deleteRequested();
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

void LibraryListView::focusInEvent(QFocusEvent* event)
{
    QListView::focusInEvent(event);
    // Qt picks a first focus row only for a list that never had one; a click picks its own.
    if (event->reason() != Qt::MouseFocusReason)
        keepFocusRowChoosable();
}

void LibraryListView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QListView::currentChanged(current, previous);
    // A focus row that cannot be chosen, however it got there, moves to the nearest choosable row.
    if (current.isValid() && !isChoosable(current))
        keepFocusRowChoosable();
}

void LibraryListView::keepFocusRowChoosable()
{
    if (!model() || !selectionModel())
        return;
    const QModelIndex current = currentIndex();
    // A list with no focus row and no keyboard focus is left alone; a focused one searches from
    // -1, that is from row 0 downward.
    if (isChoosable(current) || (!current.isValid() && !hasFocus()))
        return;
    // From the top for a list that has the focus and no focus row.
    const int from = current.isValid() ? current.row() : -1;
    // For a focus row at 4 that cannot be chosen, rows 5 onward are tried first, then 3 down to 0.
    // If none is found, the focus row is cleared.
    const QModelIndex found = choosableRowAround(from, from);
    if (found != current)
        selectionModel()->setCurrentIndex(found, QItemSelectionModel::NoUpdate);
}

void LibraryListView::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end)
{
    // The focus row going moves now, while the rows going can still be told apart. Left to Qt, it
    // lands on a header or the footer beside them, moves on from there to a row going, and is
    // none once that has gone.
    const QModelIndex current = currentIndex();
    // Only top-level rows under the root shown count; the new focus row is set before Qt removes
    // anything.
    if (model() && selectionModel() && parent == rootIndex() && current.isValid() && current.parent() == parent
        && current.row() >= start && current.row() <= end)
        selectionModel()->setCurrentIndex(choosableRowAround(start, end), QItemSelectionModel::NoUpdate);
    QListView::rowsAboutToBeRemoved(parent, start, end);
}

QModelIndex LibraryListView::choosableRowAround(int first, int last) const
{
    // The search looks below the span first, then above, nearest rows first; for example, removing
    // rows 3–5 of 10 tries 6–9, then 2–0. The result is an invalid index when no row qualifies.
    const int rows = model()->rowCount(rootIndex());
    for (int row = last + 1; row < rows; ++row) {
        if (const QModelIndex index = model()->index(row, modelColumn(), rootIndex()); isChoosable(index))
            return index;
    }
    for (int row = first - 1; row >= 0; --row) {
        if (const QModelIndex index = model()->index(row, modelColumn(), rootIndex()); isChoosable(index))
            return index;
    }
    return {};
}

bool LibraryListView::isChoosable(const QModelIndex& index) const
{
    // A row must be both enabled and selectable to take the focus or the selection.
    return index.isValid() && (index.flags() & Qt::ItemIsEnabled) && (index.flags() & Qt::ItemIsSelectable);
}

bool LibraryListView::actOnFocusedRow(bool primary)
{
    const QModelIndex index = currentIndex();
    // The return value tells whether the key was used on the focus row.
    if (!isChoosable(index) || !selectionModel())
        return false;
    const int row = index.row();
    if (ownSelection_) {
        // In own mode, a focus row outside the selection becomes the only selected row before it
        // acts.
        if (!selectionModel()->isSelected(index))
            selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    } else if (selectedRow_ != row) {
        const QPointer<LibraryListView> self(this);
        Q_EMIT rowChosen(row);
        // An owner that did not take the row leaves its own selection, and the focus with it.
        if (!self || selectedRow_ != row)
            return true;
    }
    // primaryAction needs a primary key, a row for which opens is false, and a listener; every
    // other case emits opened, so Space always emits opened.
    if (primary && !opens(row) && isSignalConnected(QMetaMethod::fromSignal(&LibraryListView::primaryAction)))
        Q_EMIT primaryAction(actedRows(row));
    else
        Q_EMIT opened(row);
    return true;
}

QModelIndex LibraryListView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex moved = QListView::moveCursor(cursorAction, modifiers);
    if (!moved.isValid() || isChoosable(moved) || !model())
        return moved;
    // Past rows that cannot be selected, on in the same direction. Where none follows, a jump
    // (Home, End, Page Up, Page Down) comes back the other way (End onto the footer ends on the
    // last row) and a step stays where it was.
    const bool forward = cursorAction == MoveDown || cursorAction == MoveRight || cursorAction == MoveNext
        || cursorAction == MovePageDown || cursorAction == MoveHome;
    const int rows = model()->rowCount(moved.parent());
    // The first pass goes in the key's direction; only jumps get a second pass the other way. For
    // example, Up from row 1 onto a header at row 0 finds nothing and stays on row 1, while End
    // onto a footer finds the last choosable row.
    for (const int step : {forward ? 1 : -1, forward ? -1 : 1}) {
        for (int row = moved.row() + step; row >= 0 && row < rows; row += step) {
            const QModelIndex index = model()->index(row, moved.column(), moved.parent());
            if (isChoosable(index))
                return index;
        }
        const bool jump = cursorAction == MoveHome || cursorAction == MoveEnd || cursorAction == MovePageUp
            || cursorAction == MovePageDown;
        if (!jump)
            break;
    }
    // Neither pass found a row, so the cursor does not move.
    return currentIndex();
}

void LibraryListView::startDrag(Qt::DropActions supportedActions)
{
    // The pressed row alone, whatever is selected (Qt's own drag would take the selection).
    QMimeData* payload = dragPayloadFor(pressedRow_);
    // No QDrag took the payload, so it is deleted here.
    if (!payload || !(supportedActions & Qt::CopyAction)) {
        delete payload;
        return;
    }
    auto* drag = new QDrag(this);
    drag->setMimeData(payload);
    // QDrag::exec blocks until the drop ends; only a copy is offered.
    drag->exec(Qt::CopyAction, Qt::CopyAction);
}

} // namespace Tavlen
