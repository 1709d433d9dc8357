// Where the selected output's queue is saved and loaded: a server playlist on a Music Assistant
// output whose backend edits queues, a playlist file for This Mac's own queue, or nowhere.
#include "PlayerModel.h"

#include "Controllers/OutputsController.h"

#include "LibraryBrowser/LibraryBrowserModel.h"
#include "LibraryBrowser/PlaybackRouter.h"
#include "LibraryBrowser/QueueSaveTarget.h"
#include "LibraryBrowser/ThisMacFeedState.h"
#include "MusicBackendKit/MusicBackendError.h"
#include "System/PanelService.h"
#include "Support/CancelledError.h"
#include "Support/UserFacingError.h"
#include "Support/ErrorSentence.h"

namespace Tavlen {

using MusicBackendKit::BackendCapabilities;
using LibraryBrowser::QueueSaveTarget;
using MusicBackendKit::OutputDevice;

namespace {

// Asks for a name, saves the output's queue on the server under it, posts one notice, then makes
// the library's playlists show the new one; backend and library are those current when saveQueue
// ran.
QCoro::Task<void> saveQueueOnServer(QPointer<PlayerModel> model, std::shared_ptr<PanelService> panels,
                                    std::shared_ptr<MusicBackendKit::MusicBackend> backend,
                                    std::shared_ptr<LibraryBrowser::LibraryBrowserModel> library,
                                    OutputDevice::ID output)
{
    auto asking = panels->askPlaylistName(QStringLiteral("New Playlist"));
    const std::optional<QString> name = co_await std::move(asking);
    // A cancelled name dialog answers no value and ends with no notice.
    if (!model || !name)
        co_return;
    // The failure is held past the try so that the single model check below covers both outcomes.
    std::exception_ptr failure;
    try {
        auto saving = backend->saveQueueAsPlaylist(output, *name, {});
        co_await std::move(saving);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!model)
        co_return;
    if (failure) {
        model->postNow(QStringLiteral("Couldn't save the queue"), Support::errorSentenceOrUnknown(failure));
        co_return;
    }
    model->postNow(QStringLiteral("Saved queue as \u201C") + *name + QStringLiteral("\u201D"));
    // library is null when none was active at saveQueue; the success notice has already been
    // posted either way.
    if (!library)
        co_return;
    // The playlists section reloads when it is the one shown; otherwise it loads afresh when next
    // needed.
    if (library->section() == LibraryBrowser::LibrarySection::playlists)
        library->refresh();
    else
        library->playlists()->reset();
}

} // namespace

bool PlayerModel::canSaveQueue() const
{
    // Uses the same QueueSaveTarget decision as loadList and saveQueue, so it is true exactly when
    // those would not post the refusal.
    const auto capabilities = router_->backend(outputs_->selectedOutput())->capabilities();
    return QueueSaveTarget::load(outputs_->selectedOutput(), feedState_->feed(), capabilities).kind
        != QueueSaveTarget::Kind::refused;
}

void PlayerModel::loadList()
{
    const QueueSaveTarget decision =
        QueueSaveTarget::load(outputs_->selectedOutput(), feedState_->feed(),
                              router_->backend(outputs_->selectedOutput())->capabilities());
    switch (decision.kind) {
    case QueueSaveTarget::Kind::file:
        loadPlaylistFile();
        break;
    case QueueSaveTarget::Kind::refused:
        postNow(QStringLiteral("Can't load a playlist"), QStringLiteral("This music source has no playlists"));
        break;
    // Playlists are loaded if needed so the picker has rows, and the picker opens even when no
    // library is active.
    case QueueSaveTarget::Kind::remote:
        if (const std::shared_ptr<LibraryBrowser::LibraryBrowserModel> active = library())
            active->loadPlaylistsIfNeeded();
        setPickingPlaylist(true);
        break;
    }
}

void PlayerModel::saveQueue()
{
    const QueueSaveTarget decision =
        QueueSaveTarget::load(outputs_->selectedOutput(), feedState_->feed(),
                              router_->backend(outputs_->selectedOutput())->capabilities());
    switch (decision.kind) {
    case QueueSaveTarget::Kind::file:
        savePlaylistFile();
        break;
    case QueueSaveTarget::Kind::refused:
        postNow(QStringLiteral("Can't save this queue"), QStringLiteral("This music source has no playlists"));
        break;
    case QueueSaveTarget::Kind::remote:
        // decision.output, not a fresh read of the selection, picks both the backend and the queue
        // to save.
        saveQueueOnServer(QPointer<PlayerModel>(this), panels_, router_->backend(decision.output), library(),
                          decision.output);
        break;
    }
}

} // namespace Tavlen
