/*
 * Lays out a wrapping icon-mode list view with a footer beneath it and sizes the delegate's cells
 * and the list's grid slots from the viewport width. A subclass calls setUp() once to install its
 * model, delegate and image fetch; from then on each viewport resize runs relayout(), which, when
 * the widths change, pushes the cell width to the delegate, the slot to the list view and the
 * thumbnail size to the loader. Rows entering view, context-menu requests, activation keys and
 * Retry go to the subclass's virtual hooks.
 */
#include "SkinsGrid.h"

#include "Widgets/LibraryListView.h"
#include "Widgets/LibraryStyle.h"
#include "Widgets/ProgressView.h"
#include "SkinsGridCellDelegate.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace Tavlen {

SkinsGrid::Columns SkinsGrid::columns(int viewportWidth)
{
    constexpr int gap = SkinsGridCellDelegate::gap;
    // Clamped to 1 so a viewport narrower than both paddings gives a positive content width
    // instead of a negative cell width.
    const int content = std::max(1, viewportWidth - 2 * padding);
    Columns result;
    // For a viewport 800 wide: content 768, n = 780 / 180 = 4, c = min(240, (768 − 36) / 4) = 183,
    // slot = 799 / 4 = 199.
    result.count = std::max(1, (content + gap) / (minimumColumn + gap));
    result.cellWidth = std::min(maximumColumn, (content - gap * (result.count - 1)) / result.count);
    // The list view wraps an item whose slot would reach the viewport's last pixel column, so n slots
    // share one pixel less than the width.
    result.slotWidth = std::max(1, (viewportWidth - 1) / result.count);
    return result;
}

SkinsGrid::SkinsGrid(QWidget* parent) : QWidget(parent), list_(new LibraryListView(this)), footer_(new QWidget(this))
{
    list_->setViewMode(QListView::IconMode);
    list_->setFlow(QListView::LeftToRight);
    list_->setWrapping(true);
    list_->setMovement(QListView::Static);
    list_->setResizeMode(QListView::Adjust);
    list_->setUniformItemSizes(true);
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setSpacing(0);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->setMouseTracking(true);
    list_->viewport()->installEventFilter(this);
    list_->installEventFilter(this);
    // A right press on a cell, or the Menu key and Shift+F10 on the current cell.
    connect(list_, &LibraryListView::contextMenuRequested, this, [this](int row, const QList<int>&, const QPoint& at) {
        // A negative row means no cell is under the request, and no menu opens.
        if (row >= 0)
            contextMenuForRow(row, at);
    });
    connect(list_, &LibraryListView::rowsEntered, this, [this](const QList<int>& rows) {
        // Only the last of the rows that entered is handed to rowAppeared().
        if (!rows.isEmpty())
            rowAppeared(rows.last());
    });

    footerMessage_ = new QLabel(footer_);
    footerMessage_->setTextFormat(Qt::PlainText);
    LibraryStyle::makeSecondary(*footerMessage_);
    footerRetry_ = new QPushButton(QStringLiteral("Retry"), footer_);
    footerSpinner_ = new ProgressView(ProgressView::Size::regular, footer_);
    auto* footerLayout = new QHBoxLayout(footer_);
    footerLayout->setContentsMargins(0, 0, 0, padding);
    footerLayout->addStretch(1);
    footerLayout->addWidget(footerMessage_);
    footerLayout->addWidget(footerRetry_);
    footerLayout->addWidget(footerSpinner_);
    footerLayout->addStretch(1);
    connect(footerRetry_, &QPushButton::clicked, this, [this] { retryLoadMore(); });
    // Hidden until updateFooter() reports an error or a page being loaded.
    footer_->setVisible(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(list_, 1);
    layout->addWidget(footer_);
}

void SkinsGrid::setUp(QAbstractItemModel* model, SkinsGridCellDelegate* delegate, int keyRole, int wantsRole,
                      GridImageLoader::Fetch fetch)
{
    delegate_ = delegate;
    list_->setItemDelegate(delegate);
    // The loader, owned by the grid, is handed to the delegate so painting can read its pixmaps.
    loader_ = new GridImageLoader(*list_, *model, keyRole, wantsRole, std::move(fetch), this);
    delegate_->setLoader(loader_);
    connect(loader_, &GridImageLoader::imageChanged, this, [this](int row) {
        if (QAbstractItemModel* shown = list_->model())
            list_->update(shown->index(row, 0));
    });
    // The layout runs before the model is set so the first items are sized with the computed slot
    // rather than the delegate's default.
    relayout();
    list_->setModel(model);
}

void SkinsGrid::updateFooter(const std::optional<QString>& loadMoreError, bool isLoadingMore)
{
    footerMessage_->setText(loadMoreError.value_or(QString()));
    footerMessage_->setVisible(loadMoreError.has_value());
    footerRetry_->setVisible(loadMoreError.has_value());
    // An error wins: the spinner shows only while a page loads with no error.
    footerSpinner_->setVisible(!loadMoreError && isLoadingMore);
    footer_->setVisible(loadMoreError.has_value() || isLoadingMore);
}

QRect SkinsGrid::cellRect(int row) const
{
    // Before setUp() there is no model or delegate, so the rectangle is empty; the same holds for
    // a row the list view gives no valid rectangle.
    if (!list_->model() || !delegate_)
        return {};
    const QRect slot = list_->visualRect(list_->model()->index(row, 0));
    return slot.isValid() ? delegate_->cellRect(slot) : QRect();
}

bool SkinsGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == list_->viewport() && event->type() == QEvent::Resize)
        relayout();
    if (watched == list_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool activates = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Space;
        // The keypad modifier is masked out so Enter on the numeric keypad counts as unmodified;
        // the key is consumed even when no cell is current.
        if (activates && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            if (list_->currentIndex().isValid())
                activateRow(list_->currentIndex().row());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SkinsGrid::relayout()
{
    if (!delegate_)
        return;
    const Columns next = columns(list_->viewport()->width());
    const bool changed = next.cellWidth != columns_.cellWidth || next.slotWidth != columns_.slotWidth;
    columns_ = next;
    // Nothing to do when both widths are unchanged, unless the list view has never been given a
    // grid size.
    if (!changed && list_->gridSize().isValid())
        return;
    // The cell's height follows from its width, so the width goes in first.
    delegate_->setCellWidth(next.cellWidth, QSize());
    const QSize slot(next.slotWidth, delegate_->cellHeight() + SkinsGridCellDelegate::gap);
    delegate_->setCellWidth(next.cellWidth, slot);
    list_->setGridSize(slot);
    // The loader learns the thumbnail area's size, c wide and c × 116 / 275 high, to fetch images
    // at that size.
    loader_->setThumbnailSize(QSize(next.cellWidth, delegate_->thumbnailHeight()));
}

} // namespace Tavlen
