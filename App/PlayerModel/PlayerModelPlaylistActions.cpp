// The player model's two playlist operations of the library window: adding library items to a
// playlist and creating a playlist with items in it. Both act on the playlists model of the
// library active when they are called, in one unkept task each, and post what comes back as a
// notice shown now.
//
// Lifetimes: a source switch replaces the browser model, and its playlists model with it, while
// such a task waits for the source. The task holds the browser model it started with (and so its
// playlists model) until it ends, and reaches the player model through a QPointer: it finishes
// against the model it started with and posts nothing once the player model is gone (quit).
#include "PlayerModel.h"

#include "LibraryBrowser/LibraryBrowserModel.h"
#include "LibraryBrowser/PlaylistsModel.h"
#include "Support/Clock.h"

namespace Tavlen {

using LibraryBrowser::LibraryBrowserModel;
using MusicBackendKit::LibraryPlaylist;
using MusicBackendKit::MediaID;

namespace {

void playlistActionsPost(const QPointer<PlayerModel>& player, QString text)
{
    if (!player)
        return;
    player->postNow(std::move(text));
}

QCoro::Task<void> playlistActionsRunAdd(QPointer<PlayerModel> player, std::shared_ptr<LibraryBrowserModel> browser,
                                        QList<MediaID> items, LibraryPlaylist playlist)
{
    auto adding = browser->playlistsModel()->add(std::move(items), std::move(playlist));
    QString text = co_await std::move(adding);
    playlistActionsPost(player, std::move(text));
}

QCoro::Task<void> playlistActionsRunCreate(QPointer<PlayerModel> player, std::shared_ptr<LibraryBrowserModel> browser,
                                           QString name, QList<MediaID> items)
{
    auto creating = browser->playlistsModel()->create(std::move(name), std::move(items));
    std::optional<QString> text = co_await std::move(creating);
    if (text)
        playlistActionsPost(player, std::move(*text));
}

} // namespace

void PlayerModel::addToPlaylist(QList<MediaID> items, LibraryPlaylist playlist)
{
    std::shared_ptr<LibraryBrowserModel> browser = library();
    if (!browser || !browser->playlistsModel())
        return;
    playlistActionsRunAdd(QPointer<PlayerModel>(this), std::move(browser), std::move(items), std::move(playlist));
}

void PlayerModel::createPlaylist(QString name, QList<MediaID> items)
{
    std::shared_ptr<LibraryBrowserModel> browser = library();
    if (!browser || !browser->playlistsModel())
        return;
    playlistActionsRunCreate(QPointer<PlayerModel>(this), std::move(browser), std::move(name), std::move(items));
}

} // namespace Tavlen
