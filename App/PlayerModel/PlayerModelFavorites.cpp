// The player model's favourite actions: marks set through the active library's favourites, and
// the track that plays now added through the active backend. Failures (and, for the current
// track, success) become notices; nothing is logged here.
#include "PlayerModel.h"

#include "Controllers/OutputsController.h"

#include "LibraryBrowser/FavoritesModel.h"
#include "LibraryBrowser/LibraryBrowserModel.h"
#include "LibraryBrowser/LibrarySourceController.h"
#include "MusicBackendKit/MusicBackendError.h"
#include "Support/CancelledError.h"
#include "Support/UserFacingError.h"

namespace Tavlen {

using MusicBackendKit::BackendCapabilities;
using MusicBackendKit::MediaID;

void PlayerModel::setFavorite(const QHash<MediaID, std::optional<bool>>& items, bool favorite)
{
    if (items.isEmpty())
        return;
    // The library as it is now, once for every item; each item goes its own way.
    const std::shared_ptr<LibraryBrowser::LibraryBrowserModel> active = library();
    if (!active)
        return;
    for (auto it = items.keyBegin(); it != items.keyEnd(); ++it)
        runSetFavorite(QPointer<PlayerModel>(this), active, *it, favorite);
}

QCoro::Task<void> PlayerModel::runSetFavorite(QPointer<PlayerModel> model,
                                              std::shared_ptr<LibraryBrowser::LibraryBrowserModel> library,
                                              MediaID item, bool favorite)
{
    // The favourites model marks the item at once (an override every heart and menu reads), rolls
    // the mark back on a refusal and patches the lists on success; its task holds the favourites
    // model, so a source switch while the source answers is harmless.
    auto setting = library->favorites()->set(item, favorite);
    const std::optional<QString> refusal = co_await std::move(setting);
    if (!model || !refusal)
        co_return;
    model->post(model->noticeNow(favorite ? QStringLiteral("Couldn't favorite") : QStringLiteral("Couldn't unfavorite"),
                                 *refusal));
}

bool PlayerModel::canFavoriteCurrentTrack() const
{
    const std::shared_ptr<MusicBackendKit::MusicBackend> backend = librarySources_->backend();
    if (!backend || !backend->capabilities().contains(BackendCapabilities::favorites))
        return false;
    // A remote output, or This Mac playing a Sendspin stream.
    return !outputs_->playsOwnQueue();
}

void PlayerModel::favoriteCurrentTrack()
{
    if (!canFavoriteCurrentTrack())
        return;
    runFavoriteCurrentTrack(QPointer<PlayerModel>(this), librarySources_->backend(), outputs_->selectedOutput());
}

QCoro::Task<void> PlayerModel::runFavoriteCurrentTrack(QPointer<PlayerModel> model,
                                                       std::shared_ptr<MusicBackendKit::MusicBackend> backend,
                                                       MusicBackendKit::OutputDevice::ID output)
{
    std::optional<QString> failure;
    try {
        auto favoriting = backend->favoriteCurrentTrack(output, {});
        co_await std::move(favoriting);
    } catch (const Support::UserFacingError& error) {
        failure = error.description();
    } catch (const Support::CancelledError&) {
        // A cancelled call counts as a failure like any other.
        failure = QStringLiteral("The operation was cancelled.");
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }
    if (!model)
        co_return;
    if (failure)
        model->post(model->noticeNow(QStringLiteral("Couldn't favorite"), failure));
    else
        model->post(model->noticeNow(QStringLiteral("Added to favorites"), std::nullopt));
}

} // namespace Tavlen
