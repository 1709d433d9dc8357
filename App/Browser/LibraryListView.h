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
// Main thread.
#pragma once

#include <QList>
#include <QListView>

#include <optional>

namespace Tavlen {

class LibraryListView final : public QListView {
    Q_OBJECT

public:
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

Q_SIGNALS:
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

private:
    void scheduleCheck();
    void forgetRowsInView();
    void applySelection();
    void selectionEdited();

    std::optional<int> selectedRow_;
    std::optional<std::pair<int, int>> visible_;
    bool applying_ = false;
    bool checkPending_ = false;
};

} // namespace Tavlen
