// The layout both skin grids share: a LibraryListView in icon mode (uniform sizes, static,
// wrapping, no selection, the vertical scroll bar always on, no horizontal one) whose cells a
// delegate paints, adaptive columns, a footer row under the viewport, paging on rows that enter
// the view, and the image loader of the rows in view.
//
// Columns: content width W = viewport width − 2 × 16 (the default padding); n = max(1,
// ⌊(W + 12) / 180⌋) columns, each c = min(240, (W − 12 (n − 1)) / n) wide; the list view's grid
// slot is (the viewport width − 1) ÷ n across and the cell height + 12 down, the cell centred across
// its slot (so the row is centred when c is capped) and half a gap below its top. Recomputed on
// every resize.
//
// Footer: the load-more error in secondary text with "Retry" (no identifier), else a regular
// spinner while a next page loads, else hidden.
//
// A cell's context menu opens on a right press on it, and from the keyboard (the Menu key or
// Shift+F10) on the current cell, which shows a focus frame while the grid has the focus.
// Return, Enter and Space on the current cell do what a click on it does.
//
// Main thread.
#pragma once

#include "GridImageLoader.h"

#include <QWidget>

#include <optional>

class QAbstractItemModel;
class QLabel;
class QPushButton;

namespace Tavlen {

class LibraryListView;
class ProgressView;
class SkinsGridCellDelegate;

class SkinsGrid : public QWidget {
    Q_OBJECT

public:
    static constexpr int padding = 16;
    static constexpr int minimumColumn = 168;
    static constexpr int maximumColumn = 240;

    struct Columns {
        int count = 1;       // n
        int cellWidth = 0;   // c
        int slotWidth = 0;   // the grid slot across
    };
    static Columns columns(int viewportWidth);

    LibraryListView& list() const { return *list_; }
    GridImageLoader& images() const { return *loader_; }
    SkinsGridCellDelegate& delegate() const { return *delegate_; }
    Columns currentColumns() const { return columns_; }
    // The painted rectangle of a row's cell, in viewport coordinates.
    QRect cellRect(int row) const;
    QWidget& footer() const { return *footer_; }

protected:
    explicit SkinsGrid(QWidget* parent = nullptr);

    // Installs the model, the delegate and the loader's fetch; once, from the subclass.
    void setUp(QAbstractItemModel* model, SkinsGridCellDelegate* delegate, int keyRole, int wantsRole,
               GridImageLoader::Fetch fetch);
    // The footer from the model's state; subclasses call it on every change.
    void updateFooter(const std::optional<QString>& loadMoreError, bool isLoadingMore);

    // A row came into view: the paging call for its item.
    virtual void rowAppeared(int row) = 0;
    virtual void retryLoadMore() = 0;
    virtual void contextMenuForRow(int row, const QPoint& globalPosition) = 0;
    // What a click on the row's cell does.
    virtual void activateRow(int row) = 0;

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void relayout();

    LibraryListView* list_;
    SkinsGridCellDelegate* delegate_ = nullptr;
    GridImageLoader* loader_ = nullptr;
    QWidget* footer_;
    QLabel* footerMessage_;
    QPushButton* footerRetry_;
    ProgressView* footerSpinner_;
    Columns columns_;
};

} // namespace Tavlen
