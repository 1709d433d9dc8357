/*
 * Keeps a QListView's selection tied to the row its owner names, and reports rows as they come
 * into view. Model signals re-apply the owner's row and schedule a check. A user's edit becomes
 * rowChosen and is then overwritten by the owner's row. checkRowsInView compares the current
 * top-to-bottom range with the last one and emits the newly visible rows. Scrolling checks at
 * once; other changes go through one coalesced zero-delay timer.
 */
#include "Browser/LibraryListView.h"

#include <QItemSelectionModel>
#include <QPointer>
#include <QTimer>

namespace Tavlen {

LibraryListView::LibraryListView(QWidget* parent) : QListView(parent)
{
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setLayoutMode(QListView::SinglePass);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
}

void LibraryListView::setModel(QAbstractItemModel* model)
{
    // Drops every connection from the old model to this view, so a replaced model no longer
    // triggers checks or selection changes.
    if (QAbstractItemModel* old = this->model())
        disconnect(old, nullptr, this, nullptr);
    QListView::setModel(model);
    // Cleared so that every row in view of the new model counts as entered.
    visible_.reset();
    if (model) {
        connect(model, &QAbstractItemModel::rowsInserted, this, &LibraryListView::scheduleCheck);
        connect(model, &QAbstractItemModel::rowsRemoved, this, &LibraryListView::scheduleCheck);
        connect(model, &QAbstractItemModel::modelReset, this, [this] {
            visible_.reset();
            applySelection();
            scheduleCheck();
        });
        // Inserted or removed rows can move the owner's row index past the end, so the selection
        // is applied again.
        connect(model, &QAbstractItemModel::rowsInserted, this, &LibraryListView::applySelection);
        connect(model, &QAbstractItemModel::rowsRemoved, this, &LibraryListView::applySelection);
    }
    // QListView::setModel creates a new selection model, so it is connected only after the base
    // call.
    if (selectionModel())
        connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &LibraryListView::selectionEdited);
    applySelection();
    scheduleCheck();
}

void LibraryListView::showSelectedRow(std::optional<int> row)
{
    selectedRow_ = row;
    applySelection();
}

void LibraryListView::applySelection()
{
    if (!selectionModel() || !model())
        return;
    // applying_ makes selectionEdited ignore the selectionChanged signals caused here.
    applying_ = true;
    // A row past the end selects nothing: row 5 in a 3-row model clears the selection.
    const QModelIndex index =
        selectedRow_ && *selectedRow_ < model()->rowCount() ? model()->index(*selectedRow_, 0) : QModelIndex();
    if (index.isValid())
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    else
        selectionModel()->clearSelection();
    applying_ = false;
}

void LibraryListView::selectionEdited()
{
    if (applying_)
        return;
    const QModelIndexList rows = selectionModel()->selectedRows();
    // A rowChosen handler may delete the view, so self is checked before the view is touched
    // again.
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
    visible_.reset();
}

void LibraryListView::scheduleCheck()
{
    if (checkPending_)
        return;
    checkPending_ = true;
    // Several triggers before the event loop runs lead to a single check.
    QTimer::singleShot(0, this, [this] {
        checkPending_ = false;
        checkRowsInView();
    });
}

void LibraryListView::checkRowsInView()
{
    std::optional<std::pair<int, int>> now;
    if (model() && model()->rowCount() > 0 && isVisible()) {
        // Pending layout runs first so indexAt sees the current rows.
        executeDelayedItemsLayout();
        const QRect area = viewport()->rect();
        // Rows are probed one pixel inside the viewport's top and bottom edges. Empty space below
        // the last row makes bottom invalid, so the model's last row ends the range.
        const QModelIndex top = indexAt(QPoint(1, 1));
        if (top.isValid()) {
            QModelIndex bottom = indexAt(QPoint(1, area.height() - 1));
            const int last = bottom.isValid() ? bottom.row() : model()->rowCount() - 1;
            now = std::pair<int, int>(top.row(), last);
        }
    }
    const auto before = visible_;
    visible_ = now;
    // With nothing in view, visible_ stays empty and the next rows seen all count as entered.
    if (!now)
        return;
    QList<int> entered;
    // Example: range 10–20 before and 15–25 now reports 21–25; with no earlier range, every row in
    // view is reported.
    for (int row = now->first; row <= now->second; ++row) {
        if (!before || row < before->first || row > before->second)
            entered.append(row);
    }
    if (!entered.isEmpty())
        Q_EMIT rowsEntered(entered);
}

} // namespace Tavlen
