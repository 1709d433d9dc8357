// Music Assistant server changes and the connection watch: keeping the output selection, the
// library and the output picker consistent with the server the selection controller chose, and
// giving up a server that fails or stays in one reconnecting spell for 10 s.
//
// With the music folder as the active source and the backend connected, a change of server also
// moves the output back to This Mac and reconnects the backend (to the newly chosen server);
// otherwise the backend would stay on the old server until the next launch, with a remote output
// of that server still selected and no new connected state to restart the Sendspin session.
//
// The drop timer is one ClockTimer on the injected sleeper, touched only by the watch: a second
// reconnecting state while it runs starts no other.
#include "PlayerModel.h"

#include "LibraryBrowser/LibraryFallbackController.h"
#include "LibraryBrowser/LibrarySourceController.h"
#include "LibraryBrowser/OutputPickerModel.h"
#include "LibraryBrowser/PlaybackRouter.h"
#include "MusicAssistantKit/Backend/MusicAssistantBackend.h"
#include "MusicAssistantKit/Discovery/MusicAssistantServerRanking.h"
#include "MusicBackendKit/MusicBackendError.h"
#include "MusicAssistantKit/Discovery/MusicAssistantSelectionController.h"
#include "Support/PlatformWords.h"

namespace Tavlen {

using LibraryBrowser::OutputSelection;
using MusicAssistantKit::ConnectionState;
using MusicAssistantKit::MusicAssistantServerConfiguration;
using MusicBackendKit::OutputDevice;

namespace {

// How long one reconnecting spell may last before the server is given up.
constexpr std::chrono::seconds serverDropDelay{10};

} // namespace

void PlayerModel::musicAssistantServerChanged(const std::optional<MusicAssistantServerConfiguration>& from,
                                              const std::optional<MusicAssistantServerConfiguration>& to)
{
    const std::shared_ptr<MusicBackendKit::MusicBackend> backend = router_->remote();
    const QString sourceID = backend->sourceID();
    const bool musicAssistantActive = librarySources_->selectedID() == sourceID;

    if (!to) {
        if (musicAssistantActive) {
            disconnectFromServer(backend);
            const QString reason = MusicAssistantKit::MusicAssistantServerRanking::noneReachableText();
            fallback_->report(std::make_exception_ptr(MusicBackendKit::MusicBackendError::unreachable(reason)), sourceID);
        }
        return;
    }

    if (musicAssistantActive) {
        activeMusicAssistantServerChanged();
    } else {
        fallback_->retryNow();
        if (musicAssistantIsConnected_) {
            resetOutputToThisMac();
            reconnectToNewServer(QPointer<PlayerModel>(this), backend);
        }
    }
    if (from) {
        const QString prefix = QStringLiteral("Music Assistant: ");
        postNow(prefix + truncated(to->name, 31 - prefix.size()));
    }
}

void PlayerModel::activeMusicAssistantServerChanged()
{
    resetOutputToThisMac();
    const std::shared_ptr<MusicBackendKit::MusicBackend> backend = router_->remote();
    reloadForNewServer(backend, librarySources_, outputPicker_, backend->sourceID());
}

void PlayerModel::resetOutputToThisMac()
{
    // The outputs of the old server mean nothing on the new one.
    if (outputSelection_ == OutputSelection::thisMac())
        return;
    const bool wasThisMac = selectedOutput_ == OutputDevice::thisMacID();
    setOutputSelection(OutputSelection::thisMac());
    setSelectedOutput(OutputDevice::thisMacID());
    if (!wasThisMac)
        postNow(Support::PlatformWords::apply(QStringLiteral("Output switched to This Mac")));
}

QCoro::Task<void> PlayerModel::disconnectFromServer(std::shared_ptr<MusicBackendKit::MusicBackend> backend)
{
    try {
        auto disconnecting = backend->disconnect({});
        co_await std::move(disconnecting);
    } catch (...) {
    }
}

QCoro::Task<void> PlayerModel::reloadForNewServer(std::shared_ptr<MusicBackendKit::MusicBackend> backend,
                                                  std::shared_ptr<LibraryBrowser::LibrarySourceController> sources,
                                                  std::shared_ptr<LibraryBrowser::OutputPickerModel> picker,
                                                  QString sourceID)
{
    try {
        auto disconnecting = backend->disconnect({});
        co_await std::move(disconnecting);
    } catch (...) {
    }
    sources->reload(sourceID);
    auto refreshing = picker->refresh();
    co_await std::move(refreshing);
}

QCoro::Task<void> PlayerModel::reconnectToNewServer(QPointer<PlayerModel> model,
                                                    std::shared_ptr<MusicBackendKit::MusicBackend> backend)
{
    try {
        auto disconnecting = backend->disconnect({});
        co_await std::move(disconnecting);
        auto connecting = backend->connect({});
        co_await std::move(connecting);
    } catch (...) {
        // As the launch connection: a failure or a cancellation ends the task silently.
        co_return;
    }
    if (!model)
        co_return;
    auto refreshing = model->refreshOutputs();
    co_await std::move(refreshing);
}

// The connection watch ---------------------------------------------------------------------------

void PlayerModel::watchMusicAssistantConnection()
{
    maDropTask_.cancel();
    maDropTask_ = Support::CancellationSource();
    maDropTimer_.cancel();
    if (!musicAssistant_)
        return;
    followConnection(QPointer<PlayerModel>(this), musicAssistant_->connectionStates(), maDropTask_.token());
}

QCoro::Task<void> PlayerModel::followConnection(QPointer<PlayerModel> model, Support::Channel<ConnectionState> stream,
                                                Support::CancellationToken token)
{
    for (;;) {
        std::optional<ConnectionState> state;
        try {
            auto taking = stream.next(token);
            state = co_await std::move(taking);
        } catch (...) {
            co_return;
        }
        if (!state || token.isCancelled() || !model)
            co_return;
        model->applyConnectionState(*state);
    }
}

void PlayerModel::applyConnectionState(const ConnectionState& state)
{
    using Kind = ConnectionState::Kind;
    switch (state.kind) {
    case Kind::failed:
    case Kind::disconnected:
        musicAssistantIsConnected_ = false;
        break;
    case Kind::connected:
        musicAssistantIsConnected_ = true;
        if (activity_.isEmpty())
            activityAfterConnect_ = true;
        break;
    case Kind::reconnecting:
    case Kind::connecting:
    case Kind::authenticating:
        break;
    }

    switch (state.kind) {
    case Kind::reconnecting:
        if (!maDropTimer_.isActive()) {
            const QPointer<MusicAssistantKit::MusicAssistantSelectionController> selection = serverSelection_;
            maDropTimer_.start(sleeper_, serverDropDelay, [selection] {
                if (selection)
                    selection->activeServerDropped();
            });
        }
        break;
    case Kind::failed:
        maDropTimer_.cancel();
        if (serverSelection_)
            serverSelection_->activeServerDropped();
        break;
    case Kind::disconnected:
    case Kind::connecting:
    case Kind::authenticating:
    case Kind::connected:
        maDropTimer_.cancel();
        break;
    }
}

} // namespace Tavlen
