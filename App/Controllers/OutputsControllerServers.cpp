// Music Assistant server changes, the launch connection and the connection watch: keeping the
// output selection, the library and the output picker consistent with the server the selection
// controller chose, connecting to it at launch, and giving up a server that fails or stays in one
// reconnecting spell for 10 s.
//
// With the music folder as the active source and the backend connected, a change of server also
// moves the output back to This Mac and reconnects the backend (to the newly chosen server);
// otherwise the backend would stay on the old server until the next launch, with a remote output
// of that server still selected and no new connected state to restart the Sendspin session.
//
// The drop timer is one ClockTimer on the injected sleeper, touched only by the watch: a second
// reconnecting state while it runs starts no other.
#include "OutputsController.h"

#include "LibraryBrowser/LibraryFallbackController.h"
#include "LibraryBrowser/LibrarySourceController.h"
#include "LibraryBrowser/OutputPickerModel.h"
#include "LibraryBrowser/PlaybackRouter.h"
#include "MusicAssistantKit/Backend/MusicAssistantBackend.h"
#include "MusicAssistantKit/Discovery/MusicAssistantServerRanking.h"
#include "MusicAssistantKit/Discovery/MusicAssistantSelectionController.h"
#include "MusicBackendKit/MusicBackendError.h"
#include "PlayerModel/PlaybackLog.h"
#include "Support/ErrorSentence.h"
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

void OutputsController::musicAssistantServerChanged(const std::optional<MusicAssistantServerConfiguration>& from,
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
            reconnectToNewServer(QPointer<OutputsController>(this), backend);
        }
    }
    if (from) {
        const QString prefix = QStringLiteral("Music Assistant: ");
        postNow(prefix + truncated(to->name, 31 - prefix.size()));
    }
}

void OutputsController::activeMusicAssistantServerChanged()
{
    resetOutputToThisMac();
    const std::shared_ptr<MusicBackendKit::MusicBackend> backend = router_->remote();
    reloadForNewServer(backend, librarySources_, outputPicker_, backend->sourceID());
}

void OutputsController::resetOutputToThisMac()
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

QCoro::Task<void> OutputsController::disconnectFromServer(std::shared_ptr<MusicBackendKit::MusicBackend> backend)
{
    try {
        auto disconnecting = backend->disconnect({});
        co_await std::move(disconnecting);
    } catch (...) {
    }
}

QCoro::Task<void> OutputsController::reloadForNewServer(std::shared_ptr<MusicBackendKit::MusicBackend> backend,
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

QCoro::Task<void> OutputsController::reconnectToNewServer(QPointer<OutputsController> self,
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
    if (!self)
        co_return;
    auto refreshing = self->refreshOutputs();
    co_await std::move(refreshing);
}

// The launch connection ----------------------------------------------------------------------------

void OutputsController::connectAtLaunch()
{
    runLaunchConnection(QPointer<OutputsController>(this), serverSelection_, router_->remote());
}

QCoro::Task<void> OutputsController::runLaunchConnection(
    QPointer<OutputsController> self, QPointer<MusicAssistantKit::MusicAssistantSelectionController> selection,
    std::shared_ptr<MusicBackendKit::MusicBackend> remote)
{
    // The selection chooses first, so its change of server (and what follows it here) lands
    // before the connection starts; the connection then takes its server from it.
    if (self && selection) {
        auto resolving = selection->resolveNow();
        co_await std::move(resolving);
    }
    try {
        auto connecting = remote->connect({});
        co_await std::move(connecting);
    } catch (...) {
        // A failed or superseded connection ends the task; the fallback's probes report.
        qCDebug(lcPlayback).noquote() << QStringLiteral("launch connection ended: %1")
                                             .arg(Support::errorSentenceOrUnknown(std::current_exception()));
        co_return;
    }
    if (!self)
        co_return;
    auto refreshing = self->refreshOutputs();
    co_await std::move(refreshing);
}

// The connection watch ---------------------------------------------------------------------------

void OutputsController::watchMusicAssistantConnection()
{
    maDropTask_.cancel();
    maDropTask_ = Support::CancellationSource();
    maDropTimer_.cancel();
    if (!musicAssistant_)
        return;
    followConnection(QPointer<OutputsController>(this), musicAssistant_->connectionStates(), maDropTask_.token());
}

QCoro::Task<void> OutputsController::followConnection(QPointer<OutputsController> self, Support::Channel<ConnectionState> stream,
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
        if (!state || token.isCancelled() || !self)
            co_return;
        self->applyConnectionState(*state);
    }
}

void OutputsController::applyConnectionState(const ConnectionState& state)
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
