/*
 * Lets the user pick one of the library's paged playlists, filtered by the search text and grouped
 * through PlaylistPickerListModel. The selection is kept as a playlist id rather than a model
 * index, so it survives the full model resets caused by typing or paging. refresh() rebuilds the
 * groups only when they differ, then reselects the id and updates the overlay and the Load button.
 * Whenever the shown rows may change (refresh, scroll, resize), the last visible playlist is
 * handed to loadMoreIfNeeded. The result leaves once through decided: the picked playlist, or
 * none.
 */
#include "Playlist/PlaylistPickerSheet.h"

#include "Playlist/PlaylistPickerListModel.h"
#include "Widgets/DialogFit.h"

#include "LibraryBrowser/LibraryBrowserModel.h"
#include "LibraryBrowser/PagedList.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeView>
#include <QVBoxLayout>

namespace Tavlen {

using MusicBackendKit::LibraryPlaylist;

PlaylistPickerSheet::PlaylistPickerSheet(std::shared_ptr<LibraryBrowser::LibraryBrowserModel> library,
                                         QWidget* parent)
    : QDialog(parent), library_(std::move(library))
{
    // Without a library, playlists_ stays empty, so the list shows "No playlists" and Load stays
    // disabled.
    if (library_)
        playlists_ = library_->playlists();
    setWindowTitle(QStringLiteral("Load Playlist"));
    DialogFit::fitTitle(*this);

    auto* column = new QVBoxLayout(this);
    column->setSpacing(12);
    column->setContentsMargins(20, 20, 20, 20);

    auto* title = new QLabel(QStringLiteral("Load Playlist"), this);
    title->setTextFormat(Qt::PlainText);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    column->addWidget(title);

    search_ = new QLineEdit(this);
    search_->setPlaceholderText(QStringLiteral("Search"));
    search_->setObjectName(QStringLiteral("playlist.picker.search"));
    search_->setAccessibleName(QStringLiteral("playlist.picker.search"));
    column->addWidget(search_);

    listModel_ = new PlaylistPickerListModel(this);
    list_ = new QTreeView(this);
    list_->setObjectName(QStringLiteral("playlist.picker.list"));
    list_->setAccessibleName(QStringLiteral("playlist.picker.list"));
    list_->setMinimumSize(320, 300);
    list_->setHeaderHidden(true);
    list_->setRootIsDecorated(false);
    list_->setItemsExpandable(false);
    list_->setExpandsOnDoubleClick(false);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setContextMenuPolicy(Qt::NoContextMenu);
    list_->setModel(listModel_);
    column->addWidget(list_, 1);

    // The overlay is a child of the list, laid over it and transparent to the mouse, so clicks
    // still reach the rows.
    overlay_ = new QLabel(list_);
    overlay_->setTextFormat(Qt::PlainText);
    overlay_->setAlignment(Qt::AlignCenter);
    overlay_->setAttribute(Qt::WA_TransparentForMouseEvents);
    QPalette overlayPalette = overlay_->palette();
    // The overlay takes the placeholder colour so it reads as a hint, not as data.
    overlayPalette.setColor(QPalette::WindowText, overlayPalette.color(QPalette::PlaceholderText));
    overlay_->setPalette(overlayPalette);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    // With auto-default off on Cancel, Return triggers Load.
    cancel_->setAutoDefault(false);
    load_ = new QPushButton(QStringLiteral("Load"), this);
    load_->setDefault(true);
    buttons->addWidget(cancel_);
    buttons->addWidget(load_);
    column->addLayout(buttons);

    connect(cancel_, &QPushButton::clicked, this, [this] { finish(std::nullopt); });
    connect(load_, &QPushButton::clicked, this, [this] {
        // chosen() is checked again so a click when nothing valid is chosen does nothing.
        if (const std::optional<LibraryPlaylist> picked = chosen())
            finish(picked);
    });
    connect(list_, &QTreeView::doubleClicked, this, [this](const QModelIndex& index) {
        const std::optional<LibraryPlaylist> clicked = listModel_->playlist(index);
        if (!clicked)
            return;
        // The clicked id is looked up again in the current filtered list, so only a playlist still
        // matching the search is returned.
        const QList<LibraryPlaylist> shown = matching();
        const auto found = std::find_if(shown.begin(), shown.end(),
                                        [&clicked](const LibraryPlaylist& p) { return p.id == clicked->id; });
        if (found != shown.end())
            finish(*found);
    });
    connect(search_, &QLineEdit::textChanged, this, &PlaylistPickerSheet::refresh);
    connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &PlaylistPickerSheet::followSelection);
    // Scrolling can bring rows near the end into view, so paging is checked on every scroll.
    connect(list_->verticalScrollBar(), &QScrollBar::valueChanged, this, &PlaylistPickerSheet::loadMoreForShownRows);
    // The viewport's resize events reach eventFilter.
    list_->viewport()->installEventFilter(this);
    if (playlists_) {
        // Item changes alter the rows, and phase changes alter the overlay text, so both refresh.
        connect(playlists_.get(), &LibraryBrowser::PagedListBase::itemsChanged, this, &PlaylistPickerSheet::refresh);
        connect(playlists_.get(), &LibraryBrowser::PagedListBase::phaseChanged, this, &PlaylistPickerSheet::refresh);
    }
    // Fills the list and overlay once before any signal arrives.
    refresh();
}

PlaylistPickerSheet::~PlaylistPickerSheet() = default;

QList<LibraryPlaylist> PlaylistPickerSheet::matching() const
{
    if (!playlists_)
        return {};
    // Trimmed, case-insensitive substring match: for example, " rock " matches "Soft Rock". Empty
    // text returns every loaded item.
    const QString text = search_->text().trimmed();
    if (text.isEmpty())
        return playlists_->items();
    QList<LibraryPlaylist> found;
    for (const LibraryPlaylist& playlist : playlists_->items()) {
        if (playlist.name.contains(text, Qt::CaseInsensitive))
            found.append(playlist);
    }
    return found;
}

std::optional<LibraryPlaylist> PlaylistPickerSheet::chosen() const
{
    // selection_ is an id; it counts only while that playlist is in the current matches, so a
    // search that hides it disables Load without forgetting it.
    if (!selection_)
        return std::nullopt;
    for (const LibraryPlaylist& playlist : matching()) {
        if (playlist.id == *selection_)
            return playlist;
    }
    return std::nullopt;
}

void PlaylistPickerSheet::refresh()
{
    const QList<LibraryPlaylist> shown = matching();
    QList<PlaylistPickerListModel::Group> groups = PlaylistPickerListModel::groupsOf(shown);
    // Equal groups skip the reset, which would otherwise drop the view's scroll and selection
    // during paging.
    if (groups != listModel_->groups()) {
        // While the model is replaced and the id reselected, followSelection ignores selection
        // signals, so selection_ keeps its id even when it is missing from the new groups.
        refreshing_ = true;
        listModel_->setGroups(std::move(groups));
        // Items can't be expanded by the user, so every header is reopened after each reset.
        list_->expandAll();
        if (selection_) {
            const QModelIndex index = listModel_->indexOf(*selection_);
            if (index.isValid())
                list_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        }
        refreshing_ = false;
    }
    // "Loading…" or "No playlists" is chosen by the list's phase; the overlay shows only when
    // nothing matches.
    const bool loading = playlists_ && playlists_->phase().kind == LibraryBrowser::ListPhase::Kind::loading;
    overlay_->setText(loading ? QStringLiteral("Loading\u2026") : QStringLiteral("No playlists"));
    overlay_->setVisible(shown.isEmpty());
    overlay_->setGeometry(list_->rect());
    followChosen();
    loadMoreForShownRows();
}

void PlaylistPickerSheet::followSelection()
{
    if (refreshing_)
        return;
    const QModelIndexList selected = list_->selectionModel()->selectedIndexes();
    selection_.reset();
    if (!selected.isEmpty())
        if (const std::optional<LibraryPlaylist> playlist = listModel_->playlist(selected.first()))
            selection_ = playlist->id;
    followChosen();
}

void PlaylistPickerSheet::followChosen()
{
    load_->setEnabled(chosen().has_value());
}

void PlaylistPickerSheet::loadMoreForShownRows()
{
    if (!playlists_ || listModel_->groups().isEmpty())
        return;
    // The row at x = 1, one pixel above the viewport's bottom, is the last row at least partly
    // visible.
    QModelIndex last = list_->indexAt(QPoint(1, list_->viewport()->height() - 1));
    // An invalid index means the rows end above the bottom edge.
    if (!last.isValid()) {
        // Everything fits: the last row of the last group.
        const QModelIndex group = listModel_->index(listModel_->rowCount() - 1, 0);
        last = listModel_->index(listModel_->rowCount(group) - 1, 0, group);
    }
    while (last.isValid() && !listModel_->playlist(last))
        last = list_->indexAbove(last);
    if (const std::optional<LibraryPlaylist> playlist = listModel_->playlist(last))
        playlists_->loadMoreIfNeeded(*playlist);
}

bool PlaylistPickerSheet::eventFilter(QObject* watched, QEvent* event)
{
    // A resize changes how many rows fit, so the overlay is refitted and paging is rechecked.
    if (watched == list_->viewport() && event->type() == QEvent::Resize) {
        overlay_->setGeometry(list_->rect());
        loadMoreForShownRows();
    }
    return QDialog::eventFilter(watched, event);
}

void PlaylistPickerSheet::reject()
{
    // The base reject is not called, so Escape only reports none through decided; the dialog stays
    // open until the receiver acts.
    finish(std::nullopt);
}

void PlaylistPickerSheet::finish(const std::optional<LibraryPlaylist>& result)
{
    // finished_ makes decided fire at most once, for example when Load is followed by Escape.
    if (finished_)
        return;
    finished_ = true;
    Q_EMIT decided(result);
}

} // namespace Tavlen
