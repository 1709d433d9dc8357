/*
 * Shows the discover model's selected recommendation row through three nested stacks: the outer
 * one between "Select a row" and the content, the row stack between progress, failure and the
 * loaded page, and the items stack between the empty placeholder and the list. refresh() rebuilds
 * all of it from the model and runs on construction, rebinding, show and four discover model
 * signals. The list's selection is mirrored into selection_ by item id so setItems can restore it,
 * with applyingSelection_ keeping programmatic changes out of it. Playing and the menu turn
 * acted-on rows into ids, then media ids in list order.
 */
#include "DiscoverRowView.h"
#include "Controllers/OutputsController.h"
#include "Widgets/ElidedLabel.h"

#include "AddToPlaylistMenu.h"
#include "DiscoverItemsAdapter.h"
#include "Widgets/LibraryListView.h"
#include "LibraryRowDelegate.h"
#include "Widgets/LibraryStyle.h"
#include "Widgets/MenuBuilder.h"
#include "Widgets/PlaceholderView.h"
#include "Widgets/ProgressView.h"
#include "Widgets/SymbolIcon.h"
#include "LibraryBrowser/DiscoverModel.h"
#include "LibraryBrowser/LibraryBrowserModel.h"
#include "LibraryBrowser/MDIIcon.h"
#include "LibraryBrowser/PlaylistsModel.h"
#include "MusicBackendKit/PlayRequest.h"
#include "PlayerModel/PlayerModel.h"

#include <QHBoxLayout>
#include <QHideEvent>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace Tavlen {

using LibraryBrowser::DiscoverModel;
using LibraryBrowser::LibraryBrowserModel;
using MusicBackendKit::MediaID;
using MusicBackendKit::MediaKind;
using MusicBackendKit::PlayMode;
using MusicBackendKit::PlayRequest;
using MusicBackendKit::RecommendationItem;
using ItemsKind = LibraryBrowser::LoadState<QList<RecommendationItem>>::Kind;

namespace {

// Replaces the queue with `ids`, then has the loaded rows refreshed shortly after; nothing for none.
void discoverRowPlay(PlayerModel& player, DiscoverModel* discover, const QList<MediaID>& ids)
{
    // Empty ids return before anything reaches the outputs or the discover model, so a list of
    // items without media ids plays and refreshes nothing.
    if (ids.isEmpty())
        return;
    player.outputs().playFromLibrary(PlayRequest{ids, PlayMode::replace(0)});
    // Without a discover model the queue is still replaced; only the refresh is left out.
    if (discover)
        discover->scheduleRefresh();
}

} // namespace

// Most widgets start without a parent and are reparented when added to the layouts below; artwork_
// and items_ are parented to this view directly.
DiscoverRowView::DiscoverRowView(PlayerModel& player, AlbumArtView::ActiveCache artwork, QWidget* parent)
    : QWidget(parent), player_(player), selectRow_(new PlaceholderView), content_(new QWidget),
      titleBar_(new ElidedLabel), progress_(new ProgressView(ProgressView::Size::regular)), failed_(new PlaceholderView),
      loaded_(new QWidget), name_(new ElidedLabel), subtitle_(new ElidedLabel), playAll_(new QPushButton(tr("Play All"))),
      refresh_(new QToolButton), empty_(new PlaceholderView), artwork_(new AlbumArtView(std::move(artwork), this)),
      list_(new LibraryListView), items_(new DiscoverItemsAdapter(this))
{
    setObjectName(QStringLiteral("library.discover.content"));
    selectRow_->setObjectName(QStringLiteral("library.discover.selectRow"));
    selectRow_->setContent(LibraryBrowser::MDIIcon::fallback(), tr("Select a row"));
    content_->setObjectName(QStringLiteral("library.discover.items"));
    titleBar_->setObjectName(QStringLiteral("library.discover.title"));
    titleBar_->setTextFormat(Qt::PlainText);
    titleBar_->setContentsMargins(8, 4, 8, 4);
    titleBar_->setFont(LibraryStyle::headline());
    progress_->setObjectName(QStringLiteral("library.discover.progress"));
    failed_->setObjectName(QStringLiteral("library.discover.failed"));
    loaded_->setObjectName(QStringLiteral("library.discover.loaded"));
    empty_->setObjectName(QStringLiteral("library.discover.empty"));

    // Header: name and subtitle, then Play All and Refresh.
    name_->setObjectName(QStringLiteral("library.discover.name"));
    name_->setTextFormat(Qt::PlainText);
    QFont nameFont = LibraryStyle::title3();
    nameFont.setBold(true);
    name_->setFont(nameFont);
    subtitle_->setObjectName(QStringLiteral("library.discover.subtitle"));
    subtitle_->setTextFormat(Qt::PlainText);
    LibraryStyle::makeSecondaryCaption(*subtitle_);
    playAll_->setObjectName(QStringLiteral("library.discover.playAll"));
    playAll_->setIcon(SymbolIcon::icon(QStringLiteral("play.fill")));
    SymbolIcon::tag(*playAll_, QStringLiteral("play.fill"));
    refresh_->setObjectName(QStringLiteral("library.discover.refresh"));
    refresh_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    refresh_->setIcon(SymbolIcon::icon(QStringLiteral("arrow.clockwise")));
    SymbolIcon::tag(*refresh_, QStringLiteral("arrow.clockwise"));
    refresh_->setText(tr("Refresh"));
    refresh_->setToolTip(tr("Refresh"));
    refresh_->setAccessibleName(tr("Refresh"));
    auto* header = new QWidget;
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    names->addWidget(name_);
    names->addWidget(subtitle_);
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(12, 12, 12, 8);
    headerLayout->addLayout(names, 1);
    headerLayout->addWidget(playAll_, 0, Qt::AlignTop);
    headerLayout->addWidget(refresh_, 0, Qt::AlignTop);

    list_->setObjectName(QStringLiteral("library.discover.list"));
    list_->setModel(items_);
    list_->setOwnSelection(true);
    list_->setItemDelegate(new LibraryRowDelegate(player_, artwork_, list_));
    // Every selection change goes to selectionEdited, which ignores the changes setItems and
    // hideEvent make while applyingSelection_ is set.
    connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this, &DiscoverRowView::selectionEdited);
    auto* itemsHost = new QWidget;
    itemsStack_ = new QStackedLayout(itemsHost);
    itemsStack_->addWidget(empty_);
    itemsStack_->addWidget(list_);
    auto* loadedLayout = new QVBoxLayout(loaded_);
    loadedLayout->setContentsMargins(0, 0, 0, 0);
    loadedLayout->setSpacing(0);
    loadedLayout->addWidget(header);
    loadedLayout->addWidget(itemsHost, 1);

    auto* rowHost = new QWidget;
    rowStack_ = new QStackedLayout(rowHost);
    rowStack_->addWidget(progress_);
    rowStack_->addWidget(failed_);
    rowStack_->addWidget(loaded_);
    auto* contentLayout = new QVBoxLayout(content_);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(0);
    contentLayout->addWidget(titleBar_);
    contentLayout->addWidget(rowHost, 1);

    stack_ = new QStackedLayout(this);
    stack_->addWidget(selectRow_);
    stack_->addWidget(content_);

    connect(playAll_, &QPushButton::clicked, this, [this] {
        // Play All acts on every listed id; playable then drops items without a media id, so a
        // list of only such items plays nothing.
        QSet<QString> all;
        for (const RecommendationItem& item : items_->items())
            all.insert(item.id());
        play(playable(all, items_->items()));
    });
    connect(refresh_, &QToolButton::clicked, this, [this] {
        // Refresh acts on row_, the row last shown by refresh(); without a library, a discover
        // model or a row the click does nothing.
        if (library_ && library_->discover() && row_)
            library_->discover()->refresh(*row_);
    });
    connect(list_, &LibraryListView::primaryAction, this,
            [this](const QList<int>& rows) { play(playable(idsOf(rows), items_->items())); });
    connect(list_, &LibraryListView::contextMenuRequested, this,
            [this](int, const QList<int>& rows, const QPoint& position) {
                MenuBuilder::popup(menu(rows), position, this);
            });
    // Artwork is requested for the rows the list reports through rowsEntered, not for every item
    // when the list loads.
    connect(list_, &LibraryListView::rowsEntered, this, &DiscoverRowView::requestArtwork);
    // Repainting the viewport lets rows whose image has now arrived draw it.
    connect(artwork_, &AlbumArtView::imageArrived, list_, [this] { list_->viewport()->update(); });
    // Sets the initial state; with no library yet this shows "Select a row".
    refresh();
}

DiscoverRowView::~DiscoverRowView()
{
    // The list goes after this view's members: its selection must no longer reach them.
    list_->selectionModel()->disconnect(this);
}

void DiscoverRowView::setLibrary(std::shared_ptr<LibraryBrowserModel> library)
{
    // Rebinding the same model changes nothing, keeping the connections and askedKey_.
    if (library == library_)
        return;
    for (const auto& connection : std::as_const(connections_))
        disconnect(connection);
    connections_.clear();
    library_ = std::move(library);
    // Nothing has been asked of the new model yet, so the next refresh while visible asks for its
    // selected row's items.
    askedKey_.reset();
    if (library_ && library_->discover()) {
        const DiscoverModel* discover = library_->discover().get();
        // Each of these four signals reruns refresh(); the stored connections are what the next
        // rebinding disconnects.
        for (auto signal : {&DiscoverModel::rowsChanged, &DiscoverModel::itemsChanged,
                            &DiscoverModel::selectedRowIDChanged, &DiscoverModel::showAllChanged})
            connections_ << connect(discover, signal, this, &DiscoverRowView::refresh);
    }
    refresh();
}

QString DiscoverRowView::title() const
{
    return titleBar_->text();
}

// Walks the items rather than the set, so the result follows list order; ids not listed are
// ignored. Example: items [a (track), b (no media id), c (album)] with ids {c, b} give just c's
// media id.
QList<MediaID> DiscoverRowView::playable(const QSet<QString>& ids, const QList<RecommendationItem>& items)
{
    QList<MediaID> result;
    for (const RecommendationItem& item : items) {
        if (!ids.contains(item.id()))
            continue;
        if (const auto id = item.mediaID())
            result << *id;
    }
    return result;
}

QList<MenuEntry> DiscoverRowView::menu(const QList<int>& rows) const
{
    const QList<MediaID> ids = playable(idsOf(rows), items_->items());
    // The menu may run after the view or the model has gone.
    const QPointer<PlayerModel> model(&player_);
    // Null when there is no library; the Play entry then replaces the queue without scheduling a
    // refresh.
    const std::weak_ptr<DiscoverModel> discover = library_ ? library_->discover() : nullptr;
    QList<MenuEntry> entries;
    entries << MenuEntry::item(
        tr("Play"),
        [model, discover, ids] {
            if (model)
                discoverRowPlay(*model, discover.lock().get(), ids);
        },
        !ids.isEmpty());
    entries << MenuEntry::item(
        tr("Add to Queue"),
        [model, ids] {
            if (model && !ids.isEmpty())
                model->outputs().playFromLibrary(PlayRequest{ids, PlayMode::append()});
        },
        !ids.isEmpty());
    // Without a playlists model or editing rights the menu ends at Add to Queue, with no
    // separator.
    const auto& playlists = library_ ? library_->playlistsModel() : nullptr;
    if (playlists && playlists->canEdit()) {
        QList<MediaID> addable;
        for (const MediaID& id : ids) {
            // Only album and track ids are offered to playlists; artist, playlist and radio ids
            // are filtered out.
            if (id.kind == MediaKind::album || id.kind == MediaKind::track)
                addable << id;
        }
        // When entry() gives no entry, the separator is left out too.
        if (auto add = AddToPlaylistMenu::entry(player_, addable)) {
            entries << MenuEntry::separator();
            entries << *add;
        }
    }
    return entries;
}

void DiscoverRowView::play(const QList<MediaID>& ids) const
{
    // Goes through the same helper as the menu's Play, so both skip empty ids and schedule the
    // refresh.
    discoverRowPlay(player_, library_ ? library_->discover().get() : nullptr, ids);
}

void DiscoverRowView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Showing reruns refresh(), which is what first asks for the items, since refresh() asks only
    // while the view is visible.
    refresh();
}

void DiscoverRowView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Hides from the window system, such as minimizing, keep the asked key and the selection; only
    // hides made by the application start over.
    if (event->spontaneous())
        return;
    // Shown anew later: the items are asked for again and nothing is selected.
    askedKey_.reset();
    selection_.clear();
    // Guarded like setItems, so clearing the view is not taken for the user's edit.
    applyingSelection_ = true;
    list_->clearSelection();
    applyingSelection_ = false;
}

void DiscoverRowView::refresh()
{
    const DiscoverModel* discover = library_ ? library_->discover().get() : nullptr;
    // row_ is read anew on each refresh, so Retry and Refresh act on the row shown at click time.
    row_ = discover ? discover->selectedRow() : std::nullopt;
    if (!row_) {
        state_ = State::selectRow;
        titleBar_->clear();
        stack_->setCurrentWidget(selectRow_);
        return;
    }
    // A local copy, because loadItemsIfNeeded below may rerun refresh() and replace row_ before
    // this call finishes.
    const MusicBackendKit::RecommendationRow row = *row_;
    titleBar_->setText(row.name);
    stack_->setCurrentWidget(content_);
    // Asks once per key while visible: a hidden view asks on its next show, and the same row does
    // not ask again until hideEvent resets askedKey_.
    if (isVisible() && askedKey_ != row.id()) {
        // Set before the call, so a nested refresh() the call triggers sees the key as asked and
        // does not ask again.
        askedKey_ = row.id();
        // May announce the loading state at once, refreshing this view inside the call.
        library_->discover()->loadItemsIfNeeded(row);
    }
    // Read after the load request, so this outer refresh shows the loading state the call may have
    // just set.
    const auto items = discover->state(row.id());
    switch (items.kind) {
    case ItemsKind::idle:
    case ItemsKind::loading:
        state_ = State::progress;
        rowStack_->setCurrentWidget(progress_);
        break;
    case ItemsKind::failed:
        state_ = State::failed;
        failed_->setContent(QStringLiteral("exclamationmark.triangle"), tr("Couldn't load ") + row.name,
                            items.message);
        failed_->addAction(tr("Retry"), QStringLiteral("library.discover.items.retry"), [this] {
            // Retry reads row_ at click time instead of capturing the row, so it follows whichever
            // row is shown then.
            if (library_ && library_->discover() && row_)
                library_->discover()->refresh(*row_);
        });
        rowStack_->setCurrentWidget(failed_);
        break;
    case ItemsKind::loaded: {
        // A loaded state without a value is shown as an empty list.
        const QList<RecommendationItem> loaded = items.value.value_or(QList<RecommendationItem>());
        name_->setText(row.name);
        const QString subtitle = row.subtitle.value_or(QString());
        subtitle_->setText(subtitle);
        // An absent or empty subtitle hides the label, leaving the name alone in the header.
        subtitle_->setVisible(!subtitle.isEmpty());
        setItems(loaded);
        // Enabled when at least one item has a media id, which is exactly when playable() would
        // keep something for Play All.
        playAll_->setEnabled(std::any_of(loaded.cbegin(), loaded.cend(), [](const RecommendationItem& item) {
            return item.mediaID().has_value();
        }));
        if (loaded.isEmpty()) {
            state_ = State::empty;
            // The empty placeholder reuses the subtitle as its detail text.
            empty_->setContent(LibraryBrowser::MDIIcon::symbol(row.icon), tr("Nothing here yet"), subtitle);
            itemsStack_->setCurrentWidget(empty_);
        } else {
            state_ = State::loaded;
            itemsStack_->setCurrentWidget(list_);
        }
        rowStack_->setCurrentWidget(loaded_);
        break;
    }
    }
}

void DiscoverRowView::setItems(const QList<RecommendationItem>& items)
{
    // Set before the adapter changes, so neither the update nor the select() below is taken for an
    // edit that would overwrite selection_.
    applyingSelection_ = true;
    items_->setItems(items);
    // The selection by id: a reload or another row keeps what is still listed selected.
    QItemSelection selected;
    // Example: selection_ {b, x} and new items [a, b, c] select row 1; x stays in selection_ and
    // is selected again if a later load lists it.
    for (int row = 0; row < items_->rowCount(); ++row) {
        if (selection_.contains(items_->items().at(row).id()))
            selected.select(items_->index(row, 0), items_->index(row, 0));
    }
    // ClearAndSelect replaces whatever the view kept, so no match leaves nothing selected.
    list_->selectionModel()->select(selected, QItemSelectionModel::ClearAndSelect);
    applyingSelection_ = false;
}

void DiscoverRowView::selectionEdited()
{
    if (applyingSelection_)
        return;
    // Rebuilt from the whole current selection, not from the change, so ids kept from unlisted
    // items are dropped once the user edits.
    selection_.clear();
    for (const QModelIndex& index : list_->selectionModel()->selectedRows())
        selection_.insert(index.data(DiscoverItemsAdapter::ItemIDRole).toString());
}

QSet<QString> DiscoverRowView::idsOf(const QList<int>& rows) const
{
    QSet<QString> ids;
    for (const int row : rows) {
        // Rows outside the item list are skipped, so stale row numbers after a reload give no ids.
        if (row >= 0 && row < items_->items().size())
            ids.insert(items_->items().at(row).id());
    }
    return ids;
}

void DiscoverRowView::requestArtwork(const QList<int>& rows)
{
    for (const int row : rows) {
        // Rows past the end of the item list are skipped.
        if (row < items_->items().size())
            artwork_->request(items_->items().at(row).artwork());
    }
}

} // namespace Tavlen
