/*
 * Builds the library's track and album menus and runs their play commands. Each entry's action
 * captures a QPointer to the player model and by-value copies of the selection, so an entry chosen
 * after the model is gone does nothing. Track selections arrive as ActedRow pairs:
 * playbackActionsSet collapses them to ids for play, queue and removal requests, while ids() keeps
 * their order and duplicates for adding to a playlist. The playlist-editing entries hold only a
 * weak pointer to the editor, and when chosen they check that each acted-on row still holds the
 * same id.
 */
#include "LibraryPlaybackActions.h"

#include "Controllers/OutputsController.h"
#include "AddToPlaylistMenu.h"
#include "FavoriteMenuItem.h"
#include "LibraryBrowser/PlaylistEditor.h"
#include "MusicBackendKit/PlayRequest.h"
#include "PlayerModel/PlayerModel.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSet>

namespace Tavlen::LibraryPlaybackActions {

using LibraryBrowser::PlaylistEditor;
using MusicBackendKit::MediaID;
using MusicBackendKit::PlayRequest;
using MusicBackendKit::PlaylistEditing;

namespace {

QString playbackActionsText(const char* text)
{
    // Every entry title shares this one translation context.
    return QCoreApplication::translate("Tavlen::LibraryPlaybackActions", text);
}

QSet<MediaID> playbackActionsSet(const QList<ActedRow>& acted)
{
    // Duplicates collapse here: a playlist holding one track at rows 2 and 5 gives a one-element
    // set.
    QSet<MediaID> set;
    for (const auto& row : acted)
        set.insert(row.second);
    return set;
}

// The editor still holds `id` at `index`.
bool playbackActionsRowHolds(const PlaylistEditor& editor, qsizetype index, const MediaID& id)
{
    // The bounds are tested first, so at() is never reached for an index past the editor's current
    // rows, for example after rows were removed while the menu was open.
    return index >= 0 && index < editor.rows().size() && editor.rows().at(index).id == id;
}

} // namespace

QList<MediaID> ids(const QList<ActedRow>& acted)
{
    // Unlike playbackActionsSet, this list keeps duplicate ids, one per acted-on row.
    QList<MediaID> list;
    list.reserve(acted.size());
    for (const auto& row : acted)
        list << row.second;
    return list;
}

void play(PlayerModel& player, const TrackActions& actions, const QList<ActedRow>& acted)
{
    // Builds the same request as the track menu's Play entry, from the set of acted-on ids with
    // the list's displayed rows and album.
    player.outputs().playFromLibrary(PlayRequest::play(playbackActionsSet(acted), actions.rows, actions.album));
}

QList<MenuEntry> trackMenu(PlayerModel& player, const TrackActions& actions, const QList<ActedRow>& acted)
{
    // Actions may run after the player model is destroyed; the guarded pointer then turns each one
    // into a no-op.
    const QPointer<PlayerModel> model(&player);
    const QSet<MediaID> selection = playbackActionsSet(acted);
    const bool none = acted.isEmpty();
    QList<MenuEntry> entries;
    entries << MenuEntry::item(
        playbackActionsText("Play"),
        [model, selection, rows = actions.rows, album = actions.album] {
            if (model)
                model->outputs().playFromLibrary(PlayRequest::play(selection, rows, album));
        },
        !none);
    entries << MenuEntry::item(
        playbackActionsText("Add to Queue"),
        [model, selection, rows = actions.rows] {
            if (model)
                model->outputs().playFromLibrary(PlayRequest::append(selection, rows));
        },
        !none);
    entries << MenuEntry::separator();
    if (auto add = AddToPlaylistMenu::entry(player, ids(acted)))
        entries << *add;
    // Each selected id maps to the stored flag of its first row in actions.rows; the contains test
    // skips later rows with the same id.
    QHash<MediaID, std::optional<bool>> favorites;
    for (const auto& track : actions.rows) {
        if (selection.contains(track.id) && !favorites.contains(track.id))
            favorites.insert(track.id, track.isFavorite);
    }
    if (auto favorite = FavoriteMenuItem::entry(player, favorites))
        entries << *favorite;

    const std::shared_ptr<PlaylistEditor>& editor = actions.editor;
    // Without an editor, an open playlist or addRemove editing, the menu ends after the favourite
    // entry.
    if (!editor || !editor->playlist() || !editor->playlist()->editing.contains(PlaylistEditing::addRemove))
        return entries;
    entries << MenuEntry::separator();
    // Only a weak reference is captured, so an open menu does not keep the editor alive.
    const std::weak_ptr<PlaylistEditor> weakEditor = editor;
    entries << MenuEntry::item(
        playbackActionsText("Remove from Playlist"),
        [weakEditor, acted, remove = actions.remove] {
            const auto current = weakEditor.lock();
            if (!current)
                return;
            // Rows whose index no longer holds the same id are dropped; if none remain, nothing is
            // removed.
            QList<ActedRow> held;
            for (const auto& row : acted) {
                if (playbackActionsRowHolds(*current, row.first, row.second))
                    held << row;
            }
            if (held.isEmpty())
                return;
            // A caller-supplied remove receives the held rows themselves, whereas the editor's
            // remove takes their ids.
            if (remove)
                remove(held);
            else
                current->remove(playbackActionsSet(held));
        },
        !none && editor->canRemove());
    // The reorder entries appear only for exactly one acted-on row in a playlist that allows
    // reordering.
    if (!editor->playlist()->editing.contains(PlaylistEditing::reorder) || acted.size() != 1)
        return entries;
    const qsizetype index = acted.constFirst().first;
    const MediaID id = acted.constFirst().second;
    const qsizetype count = editor->rows().size();
    // Both the id and the index must match: in a one-row playlist at index 0, isFirst and isLast
    // are both true, which disables Move Up and Move Down.
    const bool isFirst = count > 0 && editor->rows().constFirst().id == id && index == 0;
    const bool isLast = count > 0 && editor->rows().constLast().id == id && index == count - 1;
    const auto move = [weakEditor, index, id](qsizetype destination) {
        const auto current = weakEditor.lock();
        // The index and id are fixed when the menu is built, so the move is skipped if the row has
        // shifted since then.
        if (current && playbackActionsRowHolds(*current, index, id))
            current->move(QSet<qsizetype>{index}, destination);
    };
    entries << MenuEntry::item(playbackActionsText("Move Up"), [move, index] { move(index - 1); },
                               editor->canReorder() && !isFirst);
    // For row 3, Move Up passes destination 2 and Move Down passes destination 5.
    entries << MenuEntry::item(playbackActionsText("Move Down"), [move, index] { move(index + 2); },
                               editor->canReorder() && !isLast);
    return entries;
}

QList<MenuEntry> albumMenu(PlayerModel& player, const MediaID& album, std::optional<bool> favorite)
{
    // As in trackMenu, each action checks the guarded pointer before it reaches the outputs.
    const QPointer<PlayerModel> model(&player);
    QList<MenuEntry> entries;
    entries << MenuEntry::item(playbackActionsText("Play"), [model, album] {
        if (model)
            model->outputs().playFromLibrary(PlayRequest::play(album));
    });
    entries << MenuEntry::item(playbackActionsText("Add to Queue"), [model, album] {
        if (model)
            model->outputs().playFromLibrary(PlayRequest::append(album));
    });
    entries << MenuEntry::separator();
    if (auto add = AddToPlaylistMenu::entry(player, {album}))
        entries << *add;
    // Either helper may return none, which leaves its entry out; the favourite map holds the
    // album's one stored flag.
    if (auto item = FavoriteMenuItem::entry(player, {{album, favorite}}))
        entries << *item;
    return entries;
}

void playAlbum(PlayerModel& player, const MediaID& album)
{
    player.outputs().playFromLibrary(PlayRequest::play(album));
}

} // namespace Tavlen::LibraryPlaybackActions
