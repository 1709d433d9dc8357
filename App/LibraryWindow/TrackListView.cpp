/*
 * Shows the tracks of the browser model's selected album or playlist as a stack of idle, progress,
 * failure, empty and loaded pages, with a title bar above it that carries the heading. refresh is
 * the only path between the pages: setLibrary connects tracksChanged and both selection-changed
 * signals to it. Each refresh recomputes the heading, picks the page from the model's track load
 * state and fills either TrackRowsModel or PlaylistTracksView. The plain list's actions, menu,
 * acted rows and drag payload read rows_, while summary and shownList follow whichever of the two
 * lists is visible. headingChanged is emitted at the end of refresh, and only when the heading
 * text changed.
 */
#include "TrackListView.h"

#include "AlbumRow.h"
#include "Widgets/LibraryListView.h"
#include "Widgets/ElidedLabel.h"
#include "LibraryRowDelegate.h"
#include "Widgets/LibraryStyle.h"
#include "Widgets/MenuBuilder.h"
#include "Widgets/PlaceholderView.h"
#include "PlaylistTracksView.h"
#include "Widgets/ProgressView.h"
#include "Widgets/SymbolIcon.h"
#include "TrackRowsModel.h"
#include "LibraryBrowser/FavoritesModel.h"
#include "LibraryBrowser/LibraryBrowserModel.h"
#include "LibraryBrowser/LibraryFormat.h"
#include "LibraryBrowser/PlaylistGrouping.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace Tavlen {

using LibraryBrowser::LibraryBrowserModel;
using LoadKind = LibraryBrowserModel::LoadState<QList<MusicBackendKit::LibraryTrack>>::Kind;

TrackListView::TrackListView(PlayerModel& player, QWidget* parent)
    : QWidget(parent), player_(player), titleBar_(new ElidedLabel(this)), idle_(new QWidget),
      progress_(new ProgressView(ProgressView::Size::regular)), failed_(new PlaceholderView),
      empty_(new PlaceholderView), loaded_(new QWidget), headingLabel_(new ElidedLabel), summaryLabel_(new QLabel),
      playlistDetail_(new QWidget), lock_(new QLabel), playlistDetailText_(new ElidedLabel),
      list_(new LibraryListView), rows_(new TrackRowsModel(player, this)),
      playlistTracks_(new PlaylistTracksView(player))
{
    setObjectName(QStringLiteral("library.tracks"));
    titleBar_->setObjectName(QStringLiteral("library.detail.title"));
    titleBar_->setTextFormat(Qt::PlainText);
    titleBar_->setContentsMargins(8, 4, 8, 4);
    QFont titleFont = LibraryStyle::headline();
    titleBar_->setFont(titleFont);

    idle_->setObjectName(QStringLiteral("library.tracks.idle"));
    progress_->setObjectName(QStringLiteral("library.tracks.progress"));
    failed_->setObjectName(QStringLiteral("library.tracks.failed"));
    empty_->setObjectName(QStringLiteral("library.tracks.empty"));
    loaded_->setObjectName(QStringLiteral("library.tracks.loaded"));
    empty_->setContent(QStringLiteral("music.note"), tr("No tracks"));

    headingLabel_->setObjectName(QStringLiteral("library.tracks.heading"));
    headingLabel_->setTextFormat(Qt::PlainText);
    QFont headingFont = LibraryStyle::title3();
    headingFont.setBold(true);
    headingLabel_->setFont(headingFont);
    summaryLabel_->setObjectName(QStringLiteral("library.tracks.summary"));
    summaryLabel_->setTextFormat(Qt::PlainText);
    LibraryStyle::makeSecondaryCaption(*summaryLabel_);
    playlistDetail_->setObjectName(QStringLiteral("library.playlist.detail"));
    lock_->setObjectName(QStringLiteral("library.playlist.lock"));
    SymbolIcon::tag(*lock_, QStringLiteral("lock.fill"));
    // The lock is sized to the caption font's line height, so it matches the detail text beside
    // it.
    const int lockSide = QFontMetrics(LibraryStyle::caption()).height();
    lock_->setPixmap(SymbolIcon::icon(QStringLiteral("lock.fill")).pixmap(lockSide, lockSide));
    playlistDetailText_->setTextFormat(Qt::PlainText);
    LibraryStyle::makeSecondaryCaption(*playlistDetailText_);
    auto* detailLayout = new QHBoxLayout(playlistDetail_);
    detailLayout->setContentsMargins(0, 0, 0, 0);
    detailLayout->setSpacing(4);
    detailLayout->addWidget(lock_);
    detailLayout->addWidget(playlistDetailText_, 1);

    auto* header = new QWidget;
    auto* headerLayout = new QVBoxLayout(header);
    headerLayout->setContentsMargins(12, 12, 12, 8);
    headerLayout->setSpacing(2);
    headerLayout->addWidget(headingLabel_);
    headerLayout->addWidget(summaryLabel_);
    headerLayout->addWidget(playlistDetail_);
    auto* loadedLayout = new QVBoxLayout(loaded_);
    loadedLayout->setContentsMargins(0, 0, 0, 0);
    loadedLayout->setSpacing(0);
    loadedLayout->addWidget(header);
    loadedLayout->addWidget(list_, 1);
    // The plain list and the playlist editor share the stretch below the header; refresh shows
    // exactly one of them.
    loadedLayout->addWidget(playlistTracks_, 1);
    playlistTracks_->hide();

    list_->setObjectName(QStringLiteral("library.tracks.list"));
    list_->setModel(rows_);
    list_->setOwnSelection(true);
    // The delegate gets no artwork view here.
    list_->setItemDelegate(new LibraryRowDelegate(player_, nullptr, list_));
    list_->setDragPayload([this](int row) { return dragPayload(row); });
    // The primary action plays the acted rows within the plain list's tracks and the selected
    // album.
    connect(list_, &LibraryListView::primaryAction, this, [this](const QList<int>& rows) {
        LibraryPlaybackActions::play(player_, actions(), acted(rows));
    });
    connect(list_, &LibraryListView::contextMenuRequested, this,
            [this](int, const QList<int>& rows, const QPoint& position) {
                MenuBuilder::popup(menu(rows), position, this);
            });

    auto* stackHost = new QWidget;
    stack_ = new QStackedLayout(stackHost);
    for (QWidget* page : {idle_, static_cast<QWidget*>(progress_), static_cast<QWidget*>(failed_),
                          static_cast<QWidget*>(empty_), loaded_})
        stack_->addWidget(page);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(titleBar_);
    layout->addWidget(stackHost, 1);
    // With no library this shows the idle page and clears the rows.
    refresh();
}

TrackListView::~TrackListView() = default;

void TrackListView::setShowsTitleBar(bool shows)
{
    titleBar_->setVisible(shows);
}

void TrackListView::setLibrary(std::shared_ptr<LibraryBrowserModel> library)
{
    // Binding the same pointer again does nothing.
    if (library == library_)
        return;
    for (const auto& connection : std::as_const(connections_))
        disconnect(connection);
    connections_.clear();
    library_ = std::move(library);
    // The playlist editor is rebound with the view, to null as well.
    playlistTracks_->setLibrary(library_);
    if (library_) {
        for (auto signal : {&LibraryBrowserModel::tracksChanged, &LibraryBrowserModel::selectedAlbumChanged,
                            &LibraryBrowserModel::selectedPlaylistChanged})
            connections_ << connect(library_.get(), signal, this, &TrackListView::refresh);
        // The model may have no favorites; then no repaint connection is made.
        if (const auto& favorites = library_->favorites())
            connections_ << LibraryRowDelegate::repaintOnFavoriteChanges(*favorites, list_->viewport());
    }
    refresh();
}

void TrackListView::refresh()
{
    const auto* library = library_.get();
    QString heading;
    std::optional<MusicBackendKit::LibraryPlaylist> openPlaylist;
    // An album selection wins; openPlaylist is set only when no album is selected.
    if (library && library->selectedAlbum())
        heading = library->selectedAlbum()->title;
    else if (library && library->selectedPlaylist()) {
        heading = library->selectedPlaylist()->name;
        openPlaylist = library->selectedPlaylist();
    }
    // The change is measured before heading_ is overwritten. The signal is emitted at the end, so
    // a listener that reads state() sees the page already chosen.
    const bool headingChanged = heading != heading_;
    heading_ = heading;
    titleBar_->setText(heading_);

    // No library counts as idle.
    const auto kind = library ? library->tracks().kind : LoadKind::idle;
    switch (kind) {
    case LoadKind::idle:
        state_ = State::idle;
        rows_->setTracks({}, std::nullopt);
        stack_->setCurrentWidget(idle_);
        break;
    // Loading leaves the rows as they were; only the page changes.
    case LoadKind::loading:
        state_ = State::loading;
        stack_->setCurrentWidget(progress_);
        break;
    case LoadKind::failed:
        state_ = State::failed;
        failed_->setContent(QStringLiteral("exclamationmark.triangle"), tr("Couldn't load the tracks"),
                            library->tracks().message);
        failed_->addAction(tr("Retry"), QStringLiteral("library.tracks.retry"), [this] {
            if (library_)
                library_->retryTracks();
        });
        stack_->setCurrentWidget(failed_);
        break;
    case LoadKind::loaded: {
        // A loaded state without a value is treated as an empty list.
        const QList<MusicBackendKit::LibraryTrack> tracks = library->tracks().value.value_or(
            QList<MusicBackendKit::LibraryTrack>());
        if (tracks.isEmpty()) {
            state_ = State::empty;
            rows_->setTracks({}, std::nullopt);
            stack_->setCurrentWidget(empty_);
            break;
        }
        state_ = State::loaded;
        const std::optional<QString> albumArtist =
            library->selectedAlbum() ? library->selectedAlbum()->artistName : std::nullopt;
        if (openPlaylist) {
            // While a playlist is open the plain rows are emptied, so actions, acted and
            // dragPayload see no tracks. The check skips this call when they are already empty.
            if (!rows_->tracks().isEmpty())
                rows_->setTracks({}, std::nullopt);
            playlistTracks_->setContent(*openPlaylist, tracks);
        } else if (rows_->tracks() != tracks) {
            rows_->setTracks(tracks, albumArtist);
        }
        // These visibility changes must come before summary(), which picks its tracks by whether
        // the playlist editor is hidden.
        list_->setVisible(!openPlaylist);
        playlistTracks_->setVisible(openPlaylist.has_value());
        headingLabel_->setText(heading_);
        summaryLabel_->setText(summary());
        playlistDetail_->setVisible(openPlaylist.has_value());
        if (openPlaylist) {
            // The lock shows only for a playlist that cannot be edited.
            lock_->setVisible(!openPlaylist->isEditable);
            playlistDetailText_->setText(LibraryBrowser::PlaylistGrouping::detailLine(*openPlaylist));
        }
        stack_->setCurrentWidget(loaded_);
        // The focus this view held while the tracks loaded goes on to them.
        if (QApplication::focusWidget() == this)
            shownList().setFocus(Qt::OtherFocusReason);
        break;
    }
    }
    // Emitted after the page is set, whichever state was reached.
    if (headingChanged)
        Q_EMIT this->headingChanged();
}

void TrackListView::focusTracks()
{
    // Before the tracks are loaded the view takes focus itself; refresh passes it on once they
    // load, if it is still here.
    if (state_ == State::loaded)
        shownList().setFocus(Qt::OtherFocusReason);
    else
        setFocus(Qt::OtherFocusReason);
}

LibraryListView& TrackListView::shownList() const
{
    // The playlist editor's list while it is visible, else the plain list.
    return playlistTracks_->isHidden() ? *list_ : playlistTracks_->list();
}

QString TrackListView::summary() const
{
    // A missing duration counts as 0. For example, durations 200, none and 100.5 give 3 tracks and
    // 300.5 seconds.
    const auto& tracks = playlistTracks_->isHidden() ? rows_->tracks() : playlistTracks_->rows().tracks();
    double seconds = 0;
    for (const auto& track : tracks)
        seconds += track.duration.value_or(0.0);
    return LibraryBrowser::LibraryFormat::trackSummary(tracks.size(), seconds);
}

LibraryPlaybackActions::TrackActions TrackListView::actions() const
{
    LibraryPlaybackActions::TrackActions actions;
    actions.rows = rows_->tracks();
    // The album id is set only while an album is selected; a playlist gives none.
    if (library_ && library_->selectedAlbum())
        actions.album = library_->selectedAlbum()->id;
    return actions;
}

QList<LibraryPlaybackActions::ActedRow> TrackListView::acted(const QList<int>& rows) const
{
    QList<LibraryPlaybackActions::ActedRow> result;
    for (const int row : rows) {
        // Row numbers equal track indices in the plain list; rows out of range are dropped.
        if (row >= 0 && row < rows_->tracks().size())
            result << LibraryPlaybackActions::ActedRow(row, rows_->tracks().at(row).id);
    }
    return result;
}

QList<MenuEntry> TrackListView::menu(const QList<int>& rows) const
{
    return LibraryPlaybackActions::trackMenu(player_, actions(), acted(rows));
}

QMimeData* TrackListView::dragPayload(int row) const
{
    // Rows out of range drag nothing.
    if (row < 0 || row >= rows_->tracks().size())
        return nullptr;
    return AlbumRow::payload(rows_->tracks().at(row).id);
}

} // namespace Tavlen
