#include "Adapters/LibraryBrowserAdapter.h"

#include "LibraryBrowser/FavoritesModel.h"
#include "LibraryBrowser/LibraryBrowserModel.h"
#include "PlayerModel/PlaybackLog.h"
#include "Support/ErrorSentence.h"


namespace Tavlen {

using LibraryBrowser::LibraryBrowserModel;

LibraryBrowserAdapter::LibraryBrowserAdapter(std::shared_ptr<LibraryBrowserModel> model) : model_(std::move(model)) {}

QCoro::Task<std::optional<QString>> LibraryBrowserAdapter::setFavorite(MusicBackendKit::MediaID item, bool favorite)
{
    // The favourites model marks the item at once (an override every heart and menu reads), rolls
    // the mark back on a refusal and patches the lists on success; its task holds the favourites
    // model, so a source switch while the source answers is harmless.
    auto setting = model_->favorites()->set(std::move(item), favorite);
    std::optional<QString> refusal = co_await std::move(setting);
    co_return refusal;
}

void LibraryBrowserAdapter::loadPlaylistsIfNeeded()
{
    model_->loadPlaylistsIfNeeded();
}

bool LibraryBrowserAdapter::showsPlaylists() const
{
    return model_->section() == LibraryBrowser::LibrarySection::playlists;
}

void LibraryBrowserAdapter::refresh()
{
    model_->refresh();
}

void LibraryBrowserAdapter::resetPlaylists()
{
    model_->playlists()->reset();
}

QCoro::Task<std::optional<QString>> LibraryBrowserAdapter::exportM3U(MusicBackendKit::LibraryPlaylist playlist)
{
    const std::shared_ptr<MusicBackendKit::MusicBackend> backend = model_->backend();
    try {
        auto exporting = backend->exportPlaylist(playlist.id, {});
        QString text = co_await std::move(exporting);
        co_return text;
    } catch (...) {
        qCWarning(lcPlayback).noquote() << QStringLiteral("could not export %1: %2")
                                               .arg(playlist.name, Support::errorSentenceOrUnknown(std::current_exception()));
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<MusicBackendKit::LibraryPlaylist>> LibraryBrowserAdapter::importM3U(QString text)
{
    const std::shared_ptr<MusicBackendKit::MusicBackend> backend = model_->backend();
    try {
        auto importing = backend->importPlaylist(std::move(text), {});
        MusicBackendKit::LibraryPlaylist playlist = co_await std::move(importing);
        co_return playlist;
    } catch (...) {
        qCWarning(lcPlayback).noquote() << QStringLiteral("could not import a playlist: %1")
                                               .arg(Support::errorSentenceOrUnknown(std::current_exception()));
    }
    co_return std::nullopt;
}

} // namespace Tavlen
