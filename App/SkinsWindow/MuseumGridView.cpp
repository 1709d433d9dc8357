/*
 * Puts SkinsGrid on top of the museum model through MuseumGridModel and MuseumCellDelegate.
 * Screenshots come from the museumGridScreenshot coroutine, which setUp receives as the loader: it
 * fetches the bytes through the browser model and decodes them on a worker with decodeScreenshot.
 * A QTimer advances the delegate's spinner step only while some visible row has a running
 * download. That check is repeated on dataChanged, on model reset and whenever rows enter or leave
 * the view. The delegate's button signal and activateRow both end in performPrimaryAction, and the
 * context menu is rebuilt on each request.
 */
#include "MuseumGridView.h"

#include "Controllers/SkinBrowsers.h"
#include "Widgets/LibraryListView.h"
#include "PlayerModel/PlayerModel.h"
#include "PlayerModel/Workspace.h"
#include "SkinBrowser/MuseumBrowserModel.h"
#include "MuseumCellDelegate.h"
#include "MuseumGridModel.h"
#include "Controllers/SkinLibraryModel.h"
#include "Support/PlatformWords.h"
#include "Support/ThreadHop.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <QMenu>
#include <QTimer>
#include <QUrl>

namespace Tavlen {

namespace {

// The grid is held by QPointer because it may be destroyed while the coroutine is suspended. It is
// checked before the fetch and again afterwards.
QCoro::Task<std::optional<QImage>> museumGridScreenshot(QPointer<MuseumGridModel> grid, int row,
                                                        Support::CancellationToken token)
{
    if (!grid)
        co_return std::nullopt;
    const std::optional<SkinMuseum::MuseumSkin> skin = grid->skin(row);
    if (!skin)
        co_return std::nullopt;
    // The skin was copied out of the model by skin(), so changes to the items while the request is
    // in flight do not affect it.
    auto loading = grid->browser().screenshot(*skin, token);
    const std::optional<QByteArray> bytes = co_await std::move(loading);
    // Missing or empty bytes, a destroyed grid or a cancelled token all give no image, so no
    // decoding starts for a row that has gone.
    if (!bytes || bytes->isEmpty() || !grid || token.isCancelled())
        co_return std::nullopt;
    // The bytes are captured by value, and decodeScreenshot is static, so the worker touches no
    // grid state.
    auto decoding = Support::runOnWorker([bytes = *bytes] { return MuseumGridView::decodeScreenshot(bytes); });
    std::optional<QImage> image = co_await std::move(decoding);
    co_return image;
}

} // namespace

std::optional<QImage> MuseumGridView::decodeScreenshot(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return std::nullopt;
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return std::nullopt;
    QImageReader reader(&buffer);
    // reader.size() reads only the size the image declares, so a 10000×500 image is refused here
    // before read() allocates any pixels. An invalid declared size is refused too.
    const QSize declared = reader.size();
    if (!declared.isValid() || declared.width() > maximumScreenshotSide || declared.height() > maximumScreenshotSide)
        return std::nullopt;
    QImage image;
    // Decoding can still fail, for example on truncated data, even after the header passed.
    if (!reader.read(&image) || image.isNull())
        return std::nullopt;
    return image;
}

MuseumGridView::MuseumGridView(PlayerModel& player, SkinBrowser::MuseumBrowserModel& model, QWidget* parent)
    : SkinsGrid(parent), player_(player), model_(model), gridModel_(new MuseumGridModel(model, this)),
      cells_(new MuseumCellDelegate(this)), spinner_(new QTimer(this))
{
    setObjectName(QStringLiteral("skins.museum.grid"));
    setAccessibleName(QStringLiteral("skins.museum.grid"));
    const QPointer<MuseumGridModel> grid(gridModel_);
    // The loader lambda captures only the QPointer, not this.
    setUp(gridModel_, cells_, MuseumGridModel::ImageKeyRole, -1,
          [grid](int row, Support::CancellationToken token) { return museumGridScreenshot(grid, row, token); });
    connect(cells_, &MuseumCellDelegate::primaryActionRequested, this, &MuseumGridView::performPrimaryAction);
    // The footer is refreshed on either change and once right away, so it starts in step with the
    // model.
    const auto footer = [this] { updateFooter(model_.loadMoreError(), model_.isLoadingMore()); };
    connect(&model_, &SkinBrowser::MuseumBrowserModel::loadMoreErrorChanged, this, footer);
    connect(&model_, &SkinBrowser::MuseumBrowserModel::isLoadingMoreChanged, this, footer);
    footer();

    spinner_->setInterval(80);
    connect(spinner_, &QTimer::timeout, this, [this] {
        // The delegate reads the step at paint time, so the whole viewport is repainted on each 80
        // ms tick.
        cells_->setSpinnerStep(++spinnerStep_);
        list().viewport()->update();
    });
    // Each of these events can change whether a running row is visible.
    connect(gridModel_, &QAbstractItemModel::dataChanged, this, &MuseumGridView::updateSpinner);
    connect(gridModel_, &QAbstractItemModel::modelReset, this, &MuseumGridView::updateSpinner);
    connect(&list(), &LibraryListView::rowsEntered, this, &MuseumGridView::updateSpinner);
    connect(&list(), &LibraryListView::rowsLeft, this, &MuseumGridView::updateSpinner);
}

bool MuseumGridView::isSpinnerRunning() const
{
    return spinner_->isActive();
}

void MuseumGridView::updateSpinner()
{
    bool downloading = false;
    if (const auto range = list().visibleRange()) {
        // Only the visible range is scanned, stopping at the first running row, so off-screen
        // downloads do not keep the timer going. With no visible range the timer stops.
        for (int row = range->first; row <= range->second && !downloading; ++row)
            downloading = gridModel_->index(row).data(MuseumGridModel::RunningRole).toBool();
    }
    // start() is skipped while the timer is active because calling it again would restart the
    // interval.
    if (downloading && !spinner_->isActive())
        spinner_->start();
    else if (!downloading)
        spinner_->stop();
}

void MuseumGridView::performPrimaryAction(int row)
{
    const auto skin = gridModel_->skin(row);
    if (!skin)
        return;
    // Only the needsFolder result needs handling here; it opens the skin library's folder chooser.
    if (model_.primaryAction(*skin) == SkinBrowser::MuseumPrimaryActionResult::needsFolder) {
        player_.skinLibrary().chooseFolder();
    }
}

void MuseumGridView::rowAppeared(int row)
{
    // The browser model decides whether this skin's arrival calls for the next page.
    if (const auto skin = gridModel_->skin(row))
        model_.loadMoreIfNeeded(*skin);
}

void MuseumGridView::retryLoadMore()
{
    model_.retryLoadMore();
}

void MuseumGridView::contextMenuForRow(int row, const QPoint& globalPosition)
{
    const auto skin = gridModel_->skin(row);
    if (!skin)
        return;
    // Only one menu is kept. Closing the old one deletes it through WA_DeleteOnClose, after which
    // menu_ reads null.
    if (menu_)
        menu_->close();
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("skins.museum.menu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The actions capture a QPointer to the player rather than this, and check it when triggered.
    const QPointer<PlayerModel> player(&player_);
    QAction* open = menu->addAction(QStringLiteral("Open in Skin Museum"));
    connect(open, &QAction::triggered, this, [player, url = skin->museumURL] {
        if (player)
            player->workspace().openUrl(url);
    });
    // An empty path means there is no local copy, so the reveal and trash entries are left out.
    const QString local = model_.downloaded().value(skin->md5);
    if (!local.isEmpty()) {
        QAction* show = menu->addAction(Support::PlatformWords::apply(QStringLiteral("Show in Finder")));
        connect(show, &QAction::triggered, this, [player, local] {
            if (player)
                player->workspace().revealFile(local);
        });
        QAction* trash = menu->addAction(QStringLiteral("Move to Trash"));
        connect(trash, &QAction::triggered, this, [player, local] {
            if (player)
                player->skinBrowsers().trashDownloadedMuseumSkin(local);
        });
    }
    menu_ = menu;
    // popup() does not block; menu_ keeps the open menu reachable through contextMenu().
    menu->popup(globalPosition);
}

} // namespace Tavlen
