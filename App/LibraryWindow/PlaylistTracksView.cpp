/*
 * Shows an open playlist's tracks and turns the list's gestures into playlist-editor requests:
 * removals, single-row moves and adds dropped from elsewhere. Before asking the editor for a
 * removal or a move, the view records that edit in expected_. When the host later passes the
 * editor's new rows to setContent, PlaylistTrackRows can then report that exact change and the
 * selection survives. A refused request clears expected_, and any change the rows report uses it
 * up. Rows are named as (index, id) pairs and checked against both the editor's rows and this
 * list's before acting, and the reorder caption follows the editor's signals and a stored
 * dismissal flag.
 */
#include "PlaylistTracksView.h"

#include "AddToPlaylistMenu.h"
#include "AlbumRow.h"
#include "LibraryRowDelegate.h"
#include "Widgets/LibraryStyle.h"
#include "Widgets/MenuBuilder.h"
#include "PlaylistEditBar.h"
#include "LibraryBrowser/LibraryBrowserModel.h"
#include "LibraryBrowser/PlaylistEditor.h"
#include "LibraryBrowser/PlaylistPositions.h"
#include "PlayerModel/PlayerModel.h"
#include "Support/Defaults.h"

#include <QHBoxLayout>
#include <QHash>
#include <QItemSelectionModel>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

namespace Tavlen {

using LibraryBrowser::LibraryBrowserModel;
using LibraryBrowser::PlaylistEditor;
using MusicBackendKit::LibraryPlaylist;
using MusicBackendKit::LibraryTrack;
using MusicBackendKit::MediaID;

namespace {

// Each view's drags carry its own number, so a drop knows whether it came from the same list.
int playlistTracksNextToken()
{
    // Tokens start at 1, so a marker whose "view" is missing or unreadable (read as 0) never
    // matches any view.
    static int next = 0;
    return ++next;
}

} // namespace

QString PlaylistTracksView::captionDismissedKey()
{
    return QStringLiteral("library.playlists.reorderCaptionDismissed");
}

QString PlaylistTracksView::rowDragMimeType()
{
    return QStringLiteral("application/x-co.quorbel.tavlen.playlist-rows");
}

PlaylistTracksView::PlaylistTracksView(PlayerModel& player, QWidget* parent)
    : QWidget(parent), player_(player), token_(playlistTracksNextToken()), caption_(new QWidget(this)),
      list_(new LibraryListView(this)), rows_(new PlaylistTrackRows(player, this)), editBar_(new PlaylistEditBar(this))
{
    setObjectName(QStringLiteral("library.playlist.tracks"));

    caption_->setObjectName(QStringLiteral("library.playlist.reorderCaption"));
    auto* captionText = new QLabel(tr("Reordering needs a newer Music Assistant."), caption_);
    captionText->setTextFormat(Qt::PlainText);
    LibraryStyle::makeSecondaryCaption(*captionText);
    auto* ok = new QPushButton(tr("OK"), caption_);
    ok->setObjectName(QStringLiteral("library.playlist.reorderCaption.ok"));
    ok->setFlat(true);
    ok->setCursor(Qt::PointingHandCursor);
    ok->setFont(LibraryStyle::caption());
    auto* captionLayout = new QHBoxLayout(caption_);
    captionLayout->setContentsMargins(12, 0, 12, 4);
    captionLayout->setSpacing(6);
    captionLayout->addWidget(captionText);
    captionLayout->addStretch(1);
    captionLayout->addWidget(ok);
    caption_->hide();
    connect(ok, &QPushButton::clicked, this, [this] {
        // Written once; every view on the store hides its caption on the change.
        player_.defaults().set(captionDismissedKey(), true);
        refreshCaption();
    });
    connect(&player_.defaults(), &Support::Defaults::changed, this, [this](const QString& key) {
        if (key == captionDismissedKey())
            refreshCaption();
    });

    list_->setObjectName(QStringLiteral("library.playlist.tracks.list"));
    list_->setModel(rows_);
    list_->setOwnSelection(true);
    list_->setItemDelegate(new LibraryRowDelegate(player_, nullptr, list_));
    // Drags out of the list and drops onto it are both routed back through this view, which
    // decides what a drag carries and whether a drop is a reorder or an add.
    list_->setDragPayload([this](int row) { return dragPayload(row); });
    list_->setDropRule([this](const QMimeData& data, const LibraryListView::DropPlace& place, bool perform) {
        return drop(data, place, perform);
    });
    connect(list_, &LibraryListView::primaryAction, this, [this](const QList<int>& rows) {
        LibraryPlaybackActions::play(player_, actions(), acted(rows));
    });
    connect(list_, &LibraryListView::contextMenuRequested, this,
            [this](int, const QList<int>& rows, const QPoint& position) {
                MenuBuilder::popup(menu(rows), position, this);
            });
    // Delete acts on the selection, not on a pressed row; acted drops any index that is out of
    // range.
    connect(list_, &LibraryListView::deleteRequested, this, [this] { askToRemove(acted(selectedRows())); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(caption_);
    layout->addWidget(list_, 1);
    layout->addWidget(editBar_);
}

PlaylistTracksView::~PlaylistTracksView()
{
    confirmation_.close();
}

void PlaylistTracksView::setLibrary(std::shared_ptr<LibraryBrowserModel> library)
{
    // The same model keeps the open confirmation and any pending expected edit.
    if (library == library_)
        return;
    // Drops the old editor's caption connections so a replaced editor no longer refreshes this
    // caption.
    for (const auto& connection : std::as_const(connections_))
        disconnect(connection);
    connections_.clear();
    // The old model's confirmation goes unanswered.
    confirmation_.close();
    // An edit asked of the old editor will not arrive as the new source's rows, so it must not be
    // matched against them.
    expected_.reset();
    library_ = std::move(library);
    // A null library gives a null editor: the edit bar loses its editor and the caption hides.
    const std::shared_ptr<PlaylistEditor> editor = library_ ? library_->playlistEditor() : nullptr;
    editBar_->setEditor(editor);
    if (editor) {
        for (auto signal : {&PlaylistEditor::playlistChanged, &PlaylistEditor::pendingChanged,
                            &PlaylistEditor::reorderRefusedChanged})
            connections_ << connect(editor.get(), signal, this, &PlaylistTracksView::refreshCaption);
    }
    refreshCaption();
}

void PlaylistTracksView::setContent(const LibraryPlaylist& playlist, const QList<LibraryTrack>& tracks)
{
    const bool samePlaylist = playlist_ && playlist_->id == playlist.id;
    if (!samePlaylist) {
        confirmation_.close();
        expected_.reset();
        // Clearing before the ids are read below leaves selectedIDs empty, so another playlist
        // starts unselected.
        list_->selectionModel()->clearSelection();
    }
    playlist_ = playlist;
    // The ids are read from the old rows before setTracks replaces them; afterwards the same
    // indices would name the new rows.
    QList<MediaID> selectedIDs;
    for (const int row : selectedRows())
        selectedIDs << rows_->tracks().at(row).id;
    const auto change = rows_->setTracks(tracks, expected_);
    // Change::none keeps the expectation, so an edit whose result has not come back yet can still
    // match a later call; edited or reset uses it up.
    if (change != PlaylistTrackRows::Change::none)
        expected_.reset();
    // After an edited change the model's removals or move already carried the selection along;
    // after a reset it is rebuilt by id, but only within the same playlist.
    if (change == PlaylistTrackRows::Change::reset && samePlaylist)
        reselect(selectedIDs);
    refreshCaption();
}

LibraryPlaybackActions::TrackActions PlaylistTracksView::actions()
{
    LibraryPlaybackActions::TrackActions actions;
    actions.rows = rows_->tracks();
    actions.editor = library_ ? library_->playlistEditor() : nullptr;
    const QPointer<PlaylistTracksView> self(this);
    // The callback holds a QPointer, so an action that runs after this view is gone does nothing.
    actions.remove = [self](const QList<ActedRow>& rows) {
        if (self)
            self->askToRemove(rows);
    };
    return actions;
}

QList<PlaylistTracksView::ActedRow> PlaylistTracksView::acted(const QList<int>& rows) const
{
    QList<ActedRow> result;
    // Each valid index is paired with the id it holds now, which later steps check again before
    // acting.
    for (const int row : rows) {
        if (row >= 0 && row < rows_->tracks().size())
            result << ActedRow(row, rows_->tracks().at(row).id);
    }
    return result;
}

QList<MenuEntry> PlaylistTracksView::menu(const QList<int>& rows)
{
    return LibraryPlaybackActions::trackMenu(player_, actions(), acted(rows));
}

// Removal ------------------------------------------------------------------------------------------

void PlaylistTracksView::askToRemove(const QList<ActedRow>& rows)
{
    const std::shared_ptr<PlaylistEditor> editor = library_ ? library_->playlistEditor() : nullptr;
    if (rows.isEmpty() || !editor || !editor->canRemove())
        return;
    // With a threshold of 10, nine rows go at once and ten rows ask first.
    if (rows.size() < confirmationThreshold)
        remove(rows);
    else
        presentConfirmation(rows);
}

void PlaylistTracksView::remove(const QList<ActedRow>& rows)
{
    const std::shared_ptr<PlaylistEditor> editor = library_ ? library_->playlistEditor() : nullptr;
    if (!editor)
        return;
    // Only the rows that still hold their ids go, in the editor's rows and in this list's.
    QList<ActedRow> holding;
    QList<int> indices;
    // Example: [(3,A),(3,A),(7,B)] where the editor's row 7 now holds C gives holding [(3,A)] and
    // indices [3]; the repeated index is kept once.
    for (const ActedRow& row : rows) {
        const bool inEditor = row.first >= 0 && row.first < editor->rows().size()
                              && editor->rows().at(row.first).id == row.second;
        const bool inList = row.first < rows_->tracks().size() && rows_->tracks().at(row.first).id == row.second;
        if (inEditor && inList && !indices.contains(int(row.first))) {
            holding << row;
            indices << int(row.first);
        }
    }
    deselect(holding);
    // The expectation is in place before the request, so it is already set whenever the editor's
    // new rows come back through setContent. If the editor refuses, it is cleared so that a later,
    // unrelated change is not matched against it.
    expected_ = PlaylistTrackRows::Edit::removal(indices);
    if (!editor->remove(holding))
        expected_.reset();
}

void PlaylistTracksView::presentConfirmation(const QList<ActedRow>& rows)
{
    // Any earlier box closes first, so at most one removal confirmation is open.
    confirmation_.close();
    const ConfirmationBox::Texts texts{
        .objectName = QStringLiteral("library.playlist.removeConfirmation"),
        .question = confirmTitle(rows.size()),
        .informative = {},
        .confirm = tr("Remove"),
        .confirmObjectName = QStringLiteral("library.playlist.remove"),
        .cancelObjectName = QStringLiteral("library.playlist.remove.cancel"),
    };
    // The rows are captured by value and rechecked by remove at the answer, since the rows may
    // have changed while the box was open.
    confirmation_.open(*this, texts, *this, [this, rows](bool confirmed) {
        // The editor tests its gate and the rows itself.
        if (confirmed)
            remove(rows);
    });
}

QString PlaylistTracksView::confirmTitle(qsizetype count) const
{
    const QString name = playlist_ ? playlist_->name : QString();
    // Example: 12 rows from "Road" gives Remove 12 tracks from “Road”?; with no playlist the
    // quotes stand empty.
    return tr("Remove ") + QString::number(count) + tr(" tracks from \u201C") + name + QStringLiteral("\u201D?");
}

// Drags and drops ----------------------------------------------------------------------------------

QMimeData* PlaylistTracksView::dragPayload(int row) const
{
    if (row < 0 || row >= rows_->tracks().size())
        return nullptr;
    // The library payload carries only the pressed row's id; the marker added below is what makes
    // a reorder possible.
    QMimeData* data = AlbumRow::payload(rows_->tracks().at(row).id);
    // The rows a reorder would move: the selection when the pressed row is in it.
    const QList<int> selected = selectedRows();
    const QList<int> dragged = selected.contains(row) ? selected : QList<int>{row};
    QJsonArray rows;
    for (const int index : dragged)
        rows.append(index);
    // reorder checks every field: the token, that the dragged rows are just the pressed row, and
    // that the pressed row still holds this id.
    const QJsonObject marker{{QStringLiteral("view"), token_},
                             {QStringLiteral("rows"), rows},
                             {QStringLiteral("pressed"), row},
                             {QStringLiteral("id"), rows_->tracks().at(row).id.description()}};
    data->setData(rowDragMimeType(), QJsonDocument(marker).toJson(QJsonDocument::Compact));
    return data;
}

std::optional<PlaylistTracksView::RowDrag> PlaylistTracksView::rowDrag(const QMimeData& data) const
{
    if (!data.hasFormat(rowDragMimeType()))
        return std::nullopt;
    // Unreadable data gives an empty object: view 0, pressed -1, an empty id and no rows, which
    // reorder refuses; row entries that are not integers become -1.
    const QJsonObject object = QJsonDocument::fromJson(data.data(rowDragMimeType())).object();
    RowDrag drag;
    drag.view = object.value(QStringLiteral("view")).toInt();
    for (const QJsonValue& row : object.value(QStringLiteral("rows")).toArray())
        drag.rows << row.toInt(-1);
    drag.pressed = object.value(QStringLiteral("pressed")).toInt(-1);
    drag.id = object.value(QStringLiteral("id")).toString();
    return drag;
}

bool PlaylistTracksView::drop(const QMimeData& data, const LibraryListView::DropPlace& place, bool perform)
{
    const auto drag = rowDrag(data);
    // A drag counts as this list's own either by the place's flag or by this view's token, so it
    // never falls through to the add path, even when its marker is missing or comes from another
    // view.
    if (place.fromThisView || (drag && drag->view == token_)) {
        // A reorder, never an add.
        const std::shared_ptr<PlaylistEditor> editor = library_ ? library_->playlistEditor() : nullptr;
        if (!drag || drag->view != token_ || !editor || !editor->canReorder())
            return false;
        return perform ? reorder(*drag, place.gap) : true;
    }
    // The hover check accepts only what the add-to-playlist menu offers, and only while the
    // playlist allows adding and removing.
    if (!perform)
        return AddToPlaylistMenu::offersItems(data) && playlist_
               && playlist_->editing.contains(MusicBackendKit::PlaylistEditing::addRemove);
    return AddToPlaylistMenu::addsDroppedItems(data, playlist_, player_);
}

bool PlaylistTracksView::reorder(const RowDrag& drag, int gap)
{
    const std::shared_ptr<PlaylistEditor> editor = library_ ? library_->playlistEditor() : nullptr;
    // Only a single row moves, and only while it still holds the id it was dragged with.
    if (!editor || drag.rows.size() != 1 || drag.rows.constFirst() != drag.pressed)
        return false;
    const int from = drag.pressed;
    if (from < 0 || from >= editor->rows().size() || editor->rows().at(from).id.description() != drag.id
        || from >= rows_->tracks().size() || rows_->tracks().at(from).id.description() != drag.id)
        return false;
    // The expected move names the final index the editor's move will give for that gap, as
    // PlaylistPositions reckons it.
    expected_ = PlaylistTrackRows::Edit::move(from, int(LibraryBrowser::PlaylistPositions::finalIndex(from, gap)));
    if (!editor->move(QSet<qsizetype>{from}, gap)) {
        expected_.reset();
        return false;
    }
    return true;
}

// Selection ----------------------------------------------------------------------------------------

void PlaylistTracksView::reselect(const QList<MediaID>& selectedIDs)
{
    // The k-th selected copy of a track takes its k-th copy in the new rows.
    QHash<MediaID, int> copies;
    QItemSelection selection;
    const QList<LibraryTrack>& tracks = rows_->tracks();
    for (const MediaID& id : selectedIDs) {
        const int wanted = ++copies[id];
        int seen = 0;
        for (int row = 0; row < tracks.size(); ++row) {
            if (tracks.at(row).id == id && ++seen == wanted) {
                const QModelIndex index = rows_->index(row, 0);
                selection.select(index, index);
                break;
            }
        }
    }
    // ClearAndSelect replaces whatever selection the reset left behind.
    list_->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

void PlaylistTracksView::deselect(const QList<ActedRow>& rows)
{
    QItemSelection selection;
    for (const ActedRow& row : rows) {
        // Indices are the rows as they stand before the removal is asked for.
        const QModelIndex index = rows_->index(int(row.first), 0);
        selection.select(index, index);
    }
    list_->selectionModel()->select(selection, QItemSelectionModel::Deselect);
}

// Caption ------------------------------------------------------------------------------------------

bool PlaylistTracksView::captionDismissed() const
{
    // A missing value counts as not dismissed.
    return player_.defaults().boolValue(captionDismissedKey()).valueOr(false);
}

void PlaylistTracksView::refreshCaption()
{
    const std::shared_ptr<PlaylistEditor> editor = library_ ? library_->playlistEditor() : nullptr;
    // Shown only with an editor that reports reordering needs a newer server, and only while the
    // flag is not set.
    caption_->setVisible(editor && editor->reorderNeedsNewerServer() && !captionDismissed());
}

} // namespace Tavlen
