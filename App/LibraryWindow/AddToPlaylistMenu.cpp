/*
 * Builds playlist menu entries and applies playlist drops against whichever browser the player
 * model holds as its library at call time. Both paths first require a playlists model that can
 * edit, and both end in PlayerModel::addToPlaylist. entry also offers creating a playlist through
 * the playlists model's name sheet.
 */
#include "AddToPlaylistMenu.h"

#include "LibraryBrowser/LibraryBrowserModel.h"
#include "LibraryBrowser/PlaylistsModel.h"
#include "MusicBackendKit/MediaIDTransfer.h"
#include "PlayerModel/PlayerModel.h"

#include <QCoreApplication>
#include <QMimeData>
#include <QPointer>

namespace Tavlen::AddToPlaylistMenu {

using LibraryBrowser::LibraryBrowserModel;
using LibraryBrowser::PlaylistsModel;
using MusicBackendKit::MediaID;
using MusicBackendKit::MediaKind;

namespace {

QString addToPlaylistText(const char* text)
{
    return QCoreApplication::translate("Tavlen::AddToPlaylistMenu", text);
}

std::shared_ptr<LibraryBrowserModel> addToPlaylistBrowser(const PlayerModel& player)
{
    return player.library();
}

bool addToPlaylistCanEdit(const LibraryBrowserModel& browser)
{
    // Also false when the browser has no playlists model.
    return browser.playlistsModel()
           && browser.playlistsModel()->canEdit();
}

} // namespace

std::optional<MediaID> openPlaylist(const LibraryBrowserModel& library)
{
    // In any other section, or with nothing selected, no playlist is excluded from the menu.
    if (library.section() == LibraryBrowser::LibrarySection::playlists && library.selectedPlaylist())
        return library.selectedPlaylist()->id;
    return std::nullopt;
}

std::optional<MenuEntry> entry(PlayerModel& player, const QList<MediaID>& items)
{
    const auto browser = addToPlaylistBrowser(player);
    if (!browser || !addToPlaylistCanEdit(*browser))
        return std::nullopt;
    const std::shared_ptr<PlaylistsModel> playlists = browser->playlistsModel();
    QList<MenuEntry> lines;
    // A QPointer, so a menu action run after the model is gone does nothing instead of using it.
    const QPointer<PlayerModel> model(&player);
    for (const auto& line : playlists->addEntries(openPlaylist(*browser))) {
        switch (line.kind) {
        case LibraryBrowser::AddToPlaylistMenu::Entry::Kind::playlist:
            // The items and the playlist record are copied into the action, so it adds what the
            // menu was built for even if the selection changes before the click.
            lines << MenuEntry::item(line.record.name, [model, items, playlist = line.record] {
                if (model)
                    model->addToPlaylist(items, playlist);
            });
            break;
        case LibraryBrowser::AddToPlaylistMenu::Entry::Kind::separator:
            lines << MenuEntry::separator();
            break;
        case LibraryBrowser::AddToPlaylistMenu::Entry::Kind::newPlaylist:
            lines << MenuEntry::item(addToPlaylistText("New Playlist…"),
                                     [weak = std::weak_ptr<PlaylistsModel>(playlists), items] {
                                         // The capability again: it may have gone while the menu was open.
                                         const auto current = weak.lock();
                                         if (current && current->canEdit())
                                             current->setNameSheet(PlaylistsModel::NameSheet::create(items));
                                     });
            break;
        }
    }
    // The submenu is still returned when there are no items, but it is disabled.
    return MenuEntry::menu(addToPlaylistText("Add to Playlist"), std::move(lines), !items.isEmpty());
}

bool offersItems(const QMimeData& data)
{
    // Only the format is checked here; the payload is read on drop.
    return data.hasFormat(MusicBackendKit::MediaIDTransfer::mimeType());
}

bool addsDroppedItems(const QMimeData& data, const std::optional<MusicBackendKit::LibraryPlaylist>& playlist,
                      PlayerModel& player)
{
    if (!playlist || !playlist->editing.contains(MusicBackendKit::PlaylistEditing::addRemove))
        return false;
    const auto browser = addToPlaylistBrowser(player);
    if (!browser || !addToPlaylistCanEdit(*browser))
        return false;
    const auto transfer = MusicBackendKit::MediaIDTransfer::readFrom(data);
    if (!transfer)
        return false;
    QList<MediaID> kept;
    // Other id kinds are dropped. For example, a payload of track A, artist B and album C adds A,
    // then C.
    for (const MediaID& id : transfer->ids) {
        if (id.kind == MediaKind::album || id.kind == MediaKind::track)
            kept << id;
    }
    if (kept.isEmpty())
        return false;
    // The ids are added in payload order, with duplicates kept.
    player.addToPlaylist(std::move(kept), *playlist);
    return true;
}

} // namespace Tavlen::AddToPlaylistMenu
