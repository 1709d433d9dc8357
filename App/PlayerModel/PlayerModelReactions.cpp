// The reactions the player model installs on its collaborators at launch: the local player's
// failures, the playlist window's hooks, the skin library's set-aside index and the skin grids'
// choices, and the fallback controller's notices. Each holds the model by QPointer or has it as
// context, and does nothing once it is gone (the Bool hooks answer false); none is ever removed.
#include "PlayerModel.h"

#include "Controllers/OutputsController.h"

#include "AudioCore/Player/Player.h"
#include "AudioCore/Player/PlayerEvent.h"
#include "LibraryBrowser/LibraryFallbackController.h"
#include "LibraryBrowser/PlaybackRouter.h"
#include "LibraryBrowser/ThisMacFeedState.h"
#include "PlaylistModel.h"
#include "Controllers/SkinBrowsers.h"
#include "Controllers/SkinLibraryModel.h"

namespace Tavlen {

using MusicBackendKit::OutputDevice;

namespace {

QCoro::Task<void> sendRemoteQueueEdit(QPointer<PlayerModel> model, std::shared_ptr<LibraryBrowser::PlaybackRouter> router,
                                      MusicBackendKit::QueueEdit edit)
{
    if (!model)
        co_return;
    const OutputDevice::ID output = model->outputs().selectedOutput();
    const std::shared_ptr<MusicBackendKit::MusicBackend> backend = router->backend(output);
    auto editing = backend->edit(std::move(edit), output, {});
    co_await std::move(editing);
}

} // namespace

void PlayerModel::installPlayerReaction()
{
    const QPointer<PlayerModel> model(this);
    player().addEventObserver([model](const AudioCore::PlayerEvent& event) {
        if (model && event.kind == AudioCore::PlayerEvent::Kind::failed)
            model->showPlaybackFailure(event.failure);
    });
}

void PlayerModel::installPlaylistReactions()
{
    const QPointer<PlayerModel> model(this);
    PlaylistHooks hooks;
    hooks.isLocal = [model] { return model && model->outputs().selectedOutput() == OutputDevice::thisMacID(); };
    hooks.isPlayingLocalQueue = [model] { return model && model->outputs().playsOwnQueue(); };
    hooks.onEditRemote = [model, router = router_](MusicBackendKit::QueueEdit edit) {
        return sendRemoteQueueEdit(model, router, std::move(edit));
    };
    playlist_->setHooks(std::move(hooks));
    connect(playlist_.get(), &PlaylistModel::localRowWillPlay, this, [this] {
        outputs_->takeThisMacBackToItsQueue();
        outputs_->stopOthers(OutputDevice::thisMacID());
    });
    connect(playlist_.get(), &PlaylistModel::remoteRowChosen, outputs_.get(), &OutputsController::playRemoteQueueRow);
    connect(playlist_.get(), &PlaylistModel::remoteActionRefused, this,
            [this] { postNow(QStringLiteral("Not for Music Assistant queues")); });
    connect(playlist_.get(), &PlaylistModel::noticeRaised, this, [this](const QString& text) { postNow(text); });
}

void PlayerModel::installSkinReactions()
{
    // Told once per setting aside; the pass that follows fills the Skins window again.
    connect(skinLibrary_.get(), &SkinLibraryModel::indexSetAside, this, [this] {
        postNow(QStringLiteral("The skin index could not be read; it was set aside and is being rebuilt."));
    });
    connect(&skinBrowsers_, &SkinBrowsers::skinChosen, this, &PlayerModel::loadSkin);
}

void PlayerModel::installFallbackReaction()
{
    connect(fallback_.get(), &LibraryBrowser::LibraryFallbackController::notice, this,
            [this](const LibraryBrowser::FallbackNotice& notice) { postNow(notice.text, notice.detail); });
}

} // namespace Tavlen
