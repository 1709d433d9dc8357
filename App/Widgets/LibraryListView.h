// The list view of the library window's long lists (10,000 rows and more): uniform row heights,
// no per-row widgets but the footer's, a selection that shows the owner's model value, and a
// report of the rows that came into view.
//
// Selection: the view shows the row the owner names (showSelectedRow); a user's choice of a row
// is told through rowChosen and then the owner's row is shown again, so a deselection (Ctrl-click,
// a click on empty space) or a choice the owner ignores changes nothing visible.
//
// Rows in view: after scrolling, resizing, row insertion and reset (never from paint or data()),
// the view works out its visible row range and emits rowsEntered with the rows that were not in
// view at the last check; a row that stays in view is not reported again.
//
// Row actions (library rows): a selection-based context menu (a right press on a selected row
// acts on the selection, on an unselected row on that row alone, on empty space on nothing, and
// never changes the selection; the Menu key and Shift+F10 ask for the same menu at the current
// row, or for empty space at the list's top-left corner without one), the primary action (a
// double-click on a row, or Return, on the rows acted on; QAbstractItemView::activated is not
// used, since styles may activate on a single click), and dragging the pressed row alone (the owner's payload for that row, as a copy).
//
// Keyboard (as in a file manager): the focus and the selection move together. The arrows, Page Up
// and Down, Home and End step over rows that cannot be selected (group headers, the footer), so
// the focus never rests where the selection cannot follow; nor does it when the rows change under
// it (the row it was on removed, Qt moving it on to the footer): it goes to the nearest row that
// stays and can be chosen, after it first, or to none where no such row stays, and a list with
// the focus and no focus row takes its first such row, as the rows come in and as the keys bring
// the focus to it. Return and Space act on the focused row: they choose it first when it is not
// the selection, then Return runs the primary action on it (on the rows acted on: the selection
// when the focused row is in it), or opens it where the owner has no primary action; Space opens
// it (lists whose selection is their own keep Qt's Space, which selects). Opening is told through
// opened, and the owner shows what the row opens and hands it the focus.
// Lists whose selection is their own (track lists) turn on ownSelection: several rows may be
// selected and the owner's row is not re-applied. Where such a list mixes rows that play with
// rows that open (search results' artists and albums), the owner names the latter (opensRow):
// Return and Space open them, and a double-click on one runs no primary action.
//
// Drops (lists that take library items): the owner's drop rule answers, for the payload and the
// place under the pointer, whether a drag may drop there, and performs the drop; a taken drop is
// accepted as a copy, so Qt never removes a dragged row itself. The Delete key is told through
// deleteRequested when an owner listens.
//
// Screen readers read the rows through LibraryListAccessible: each row's accessible text,
// description and value (AccessibleValueRole), and its favourite heart, whose interface the
// owner's rows make (setHeartAccessible).
//
// Main thread.
#pragma once

#include <QList>
#include <QListView>

#include <functional>
#include <optional>

class QAccessibleInterface;
class QMimeData;

namespace Tavlen {

class LibraryRowAccessible;

class LibraryListView final : public QListView {
    Q_OBJECT

public:
    enum Role {
        // The row's accessible value (text), where it has one.
        AccessibleValueRole = Qt::UserRole + 500,
        // The row's accessible role (a QAccessible::Role as an int); a list item without one.
        AccessibleRoleRole,
        // The row's favourite heart, where it shows one: its accessible name ("Favorite"), its
        // value ("On" / "Off") and whether it shows a favourite (bool).
        FavoriteLabelRole,
        FavoriteValueRole,
        FavoriteCheckedRole,
    };

    explicit LibraryListView(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;

    // The row the owner's model selects; none selects nothing.
    void showSelectedRow(std::optional<int> row);
    std::optional<int> shownSelectedRow() const { return selectedRow_; }
    // The rows in view at the last check, first and last; none when there are none.
    std::optional<std::pair<int, int>> visibleRange() const { return visible_; }

    // Checks the rows in view now (tests and owners that changed the rows without a signal).
    void checkRowsInView();
    // Skins window: forgets the rows in view (reporting them left) and checks again, so every row
    // in view is reported entered afresh.
    void recheckRowsInView();

    // Row actions ---------------------------------------------------------------------------------
    // Several rows selectable, the selection the view's own (never re-applied from the owner).
    void setOwnSelection(bool own);
    bool ownsSelection() const { return ownSelection_; }
    // The rows Return and Space open rather than act on (see above); none without it.
    void setOpensRow(std::function<bool(int row)> opens) { opensRow_ = std::move(opens); }
    // The selected rows, ascending.
    QList<int> selectedRowsInOrder() const;
    // The rows a gesture on `row` acts on: the selection when `row` is selected, else `row` alone;
    // nothing for -1 (empty space).
    QList<int> actedRows(int row) const;
    // Asks for the row menu of `row` (-1: empty space) as a right press there does, at the row's
    // centre (scrolled into view) or at the list's top-left corner: the keyboard's and
    // accessibility's way to the menu.
    void requestMenu(int row);
    // The payload of a row drag; dragging is on while one is set. The view drags the pressed row.
    void setDragPayload(std::function<QMimeData*(int row)> payload);
    // The payload the view would drag for `row` (null without one); the caller owns it.
    QMimeData* dragPayloadFor(int row) const;

    // Where a drag is over the rows: the row under the pointer (-1 for empty space), the gap before
    // which the pointer lies (0 … row count), and whether the drag started in this view.
    struct DropPlace {
        int row = -1;
        int gap = 0;
        bool fromThisView = false;
    };
    // Answers whether `data` may drop at `place`; with `perform` it also drops it.
    using DropRule = std::function<bool(const QMimeData& data, const DropPlace& place, bool perform)>;
    void setDropRule(DropRule rule);
    // The place of a drag at `position` (viewport coordinates).
    DropPlace dropPlace(const QPoint& position, bool fromThisView) const;

    // Makes the accessible interface of a row's favourite heart (FavoriteCheckedRole), which the
    // row registers and owns; without one, rows read no heart.
    using HeartAccessible = std::function<QAccessibleInterface*(LibraryRowAccessible& row)>;
    void setHeartAccessible(HeartAccessible make) { heartAccessible_ = std::move(make); }
    const HeartAccessible& heartAccessible() const { return heartAccessible_; }

Q_SIGNALS:
    // A right press at `globalPosition`: the row under it (-1 for empty space) and the rows acted
    // on (none for empty space and rows that cannot be selected).
    void contextMenuRequested(int row, const QList<int>& rows, const QPoint& globalPosition);
    // A double-click on a row, or Return: the rows acted on (possibly none).
    void primaryAction(const QList<int>& rows);
    // Return (where no primary action is listened to) or Space chose `row` from the keyboard.
    void opened(int row);
    // The Delete key.
    void deleteRequested();
    // The user chose this row.
    void rowChosen(int row);
    // Rows that came into view since the last check, ascending.
    void rowsEntered(const QList<int>& rows);
    // Skins window: rows that were in view at the last check and are no longer, ascending (also
    // all of them when the view hides or its rows are reset or removed).
    void rowsLeft(const QList<int>& rows);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    // Row actions
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void focusInEvent(QFocusEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void scheduleCheck();
    void forgetRowsInView();
    void applySelection();
    void selectionEdited();
    void refreshDragDropMode();
    bool dropRuleTakes(QDropEvent& event, bool perform);
    void requestMenu(const QModelIndex& index, const QPoint& globalPosition);
    bool isChoosable(const QModelIndex& index) const;
    // Moves the focus row off a row that cannot be chosen (see above).
    void keepFocusRowChoosable();
    // The nearest row that can be chosen after rows first … last, else before them; none without one.
    QModelIndex choosableRowAround(int first, int last) const;
    // Return and Space on the focused row; false when there is none to act on.
    bool actOnFocusedRow(bool primary);
    bool opens(int row) const { return opensRow_ && opensRow_(row); }

    std::optional<int> selectedRow_;
    std::optional<std::pair<int, int>> visible_;
    bool applying_ = false;
    bool checkPending_ = false;
    // Row actions
    bool ownSelection_ = false;
    int pressedRow_ = -1;
    std::function<QMimeData*(int row)> dragPayload_;
    std::function<bool(int row)> opensRow_;
    DropRule dropRule_;
    HeartAccessible heartAccessible_;
};

} // namespace Tavlen
