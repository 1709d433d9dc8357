/*
 * Connects the grid widget to the browser model. It owns the grid model and the cell delegate, and
 * it hands the base SkinsGrid a thumbnail loader keyed by ImageKeyRole. The base's row callbacks
 * go to the model: rows coming into view to loadMoreIfNeeded, clicks to apply, and the context
 * menu's action to moveToTrash. The footer follows the model's load-more error and loading flag.
 */
#include "SkinGridView.h"

#include "Widgets/LibraryListView.h"
#include "SkinBrowser/SkinBrowserModel.h"
#include "SkinCellDelegate.h"
#include "SkinGridModel.h"

#include <QMenu>

namespace Tavlen {

namespace {

// A coroutine that re-reads the row's record when it starts. It returns none if the grid model is
// gone, the row is out of range or the record failed; otherwise it awaits the model's thumbnail
// with the caller's cancellation token.
QCoro::Task<std::optional<QImage>> skinGridThumbnail(QPointer<SkinGridModel> grid, int row,
                                                     Support::CancellationToken token)
{
    if (!grid)
        co_return std::nullopt;
    const std::optional<SkinLibrary::SkinRecord> record = grid->record(row);
    if (!record || record->status == SkinLibrary::SkinStatus::failed)
        co_return std::nullopt;
    auto loading = grid->browser().thumbnail(*record, token);
    std::optional<QImage> image = co_await std::move(loading);
    co_return image;
}

} // namespace

SkinGridView::SkinGridView(SkinBrowser::SkinBrowserModel& model, QWidget* parent)
    : SkinsGrid(parent), model_(model), gridModel_(new SkinGridModel(model, this)), cells_(new SkinCellDelegate(this))
{
    setObjectName(QStringLiteral("skins.grid"));
    setAccessibleName(QStringLiteral("skins.grid"));
    // The loader lambda holds a QPointer, so a load started after the grid model is destroyed
    // returns none.
    const QPointer<SkinGridModel> grid(gridModel_);
    setUp(gridModel_, cells_, SkinGridModel::ImageKeyRole, SkinGridModel::WantsImageRole,
          [grid](int row, Support::CancellationToken token) { return skinGridThumbnail(grid, row, token); });
    connect(cells_, &SkinCellDelegate::applyRequested, this, &SkinGridView::activateRow);
    const auto footer = [this] { updateFooter(model_.loadMoreError(), model_.isLoadingMore()); };
    connect(&model_, &SkinBrowser::SkinBrowserModel::loadMoreErrorChanged, this, footer);
    connect(&model_, &SkinBrowser::SkinBrowserModel::isLoadingMoreChanged, this, footer);
    // Sets the footer once from the model's current state, before any change arrives.
    footer();
}

void SkinGridView::rowAppeared(int row)
{
    if (const auto record = gridModel_->record(row))
        model_.loadMoreIfNeeded(*record);
}

void SkinGridView::activateRow(int row)
{
    // Checked again so that every route into activateRow, not only the delegate's signal, skips
    // failed records.
    if (!gridModel_->index(row).data(SkinGridModel::EnabledRole).toBool())
        return;
    if (const auto record = gridModel_->record(row))
        model_.apply(*record);
}

void SkinGridView::retryLoadMore()
{
    model_.retryLoadMore();
}

void SkinGridView::contextMenuForRow(int row, const QPoint& globalPosition)
{
    const auto record = gridModel_->record(row);
    if (!record)
        return;
    // Only one menu is open at a time: the previous one closes and deletes itself through
    // WA_DeleteOnClose.
    if (menu_)
        menu_->close();
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("skins.cell.menu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* trash = menu->addAction(QStringLiteral("Move to Trash"));
    trash->setObjectName(QStringLiteral("skins.cell.trash"));
    const QPointer<SkinBrowser::SkinBrowserModel> browser(&model_);
    // The record is copied into the lambda, so the action trashes the record the menu was opened
    // for even if rows move in the meantime.
    connect(trash, &QAction::triggered, this, [browser, record = *record] {
        if (browser)
            browser->moveToTrash(record);
    });
    menu_ = menu;
    menu->popup(globalPosition);
}

} // namespace Tavlen
