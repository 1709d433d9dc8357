// Now playing and remote queue following: the controller subscribes to the now-playing and queue
// streams of the backend that serves the selected output, mirrors every value into nowPlaying
// (and reports its volume) and the playlist window's remote queue, and shows remote values in the
// system's Now Playing centre with their artwork.
//
// Staleness: each restart cancels the previous following tasks synchronously (their waits end,
// so the backends learn that nobody listens), and every task checks its token and the controller
// before it applies a value. A cancelled task resumes on a later turn, so a value that arrives in
// the same turn as a restart is dropped by the token check. The artwork fetch is latest-only and
// also checks that its reference is still the one held.
#include "OutputsController.h"

#include "AudioCore/NowPlaying/NowPlayingBridge.h"
#include "LibraryBrowser/PlaybackRouter.h"
#include "MusicBackendKit/ArtistName.h"
#include "PlayerModel/PlaylistModel.h"

#include <algorithm>
#include <cmath>

namespace Tavlen {

using MusicBackendKit::NowPlaying;
using MusicBackendKit::OutputDevice;
using MusicBackendKit::RemoteQueueSnapshot;

namespace {

// The centre's bound for the artwork of a remote value, in pixels.
constexpr qint64 followingArtworkPixels = 512;

} // namespace

void OutputsController::observeNowPlaying()
{
    observeQueue();
    nowPlayingTask_.cancel();
    nowPlayingTask_ = Support::CancellationSource();
    externalArtworkTask_.invalidate();
    externalArtwork_.reset();

    const OutputDevice::ID output = selectedOutput_;
    const std::shared_ptr<MusicBackendKit::MusicBackend> backend = router_->backend(output);
    const bool external = !playsOwnQueue();

    setNowPlaying(NowPlaying::idle(output, wallClock_()));
    if (nowPlayingBridge_) {
        if (external)
            nowPlayingBridge_->showExternal(std::nullopt, std::nullopt);
        else
            nowPlayingBridge_->clearExternal();
    }
    followNowPlaying(QPointer<OutputsController>(this), backend->nowPlaying(output), nowPlayingTask_.token(), external);
}

QCoro::Task<void> OutputsController::followNowPlaying(QPointer<OutputsController> self, Support::Channel<NowPlaying> stream,
                                                Support::CancellationToken token, bool external)
{
    for (;;) {
        std::optional<NowPlaying> value;
        try {
            auto taking = stream.next(token);
            value = co_await std::move(taking);
        } catch (...) {
            co_return;
        }
        if (!value || token.isCancelled() || !self)
            co_return;
        self->setNowPlaying(*value);
        // The model shows it unless the volume slider is being dragged.
        if (value->volume && std::isfinite(*value->volume))
            Q_EMIT self->volumeReported(std::clamp(*value->volume, 0.0f, 1.0f));
        if (external)
            self->publishExternal(*value);
    }
}

void OutputsController::observeQueue()
{
    queueTask_.cancel();
    queueTask_ = Support::CancellationSource();

    const OutputDevice::ID output = selectedOutput_;
    const std::shared_ptr<MusicBackendKit::MusicBackend> backend = router_->backend(output);
    if (playsOwnQueue()) {
        playlist_.setRemote(std::nullopt);
        return;
    }
    if (!backend->capabilities().contains(MusicBackendKit::BackendCapabilities::queueEditing)) {
        playlist_.setRemote(RemoteQueueSnapshot::empty(output));
        return;
    }
    // Rows of the previous output never show under the new one.
    const std::optional<RemoteQueueSnapshot> shown = playlist_.remote();
    if (!shown || shown->output != output)
        playlist_.setRemote(RemoteQueueSnapshot::empty(output));
    followQueue(QPointer<OutputsController>(this), backend->queue(output), queueTask_.token());
}

QCoro::Task<void> OutputsController::followQueue(QPointer<OutputsController> self, Support::Channel<RemoteQueueSnapshot> stream,
                                           Support::CancellationToken token)
{
    for (;;) {
        std::optional<RemoteQueueSnapshot> snapshot;
        try {
            auto taking = stream.next(token);
            snapshot = co_await std::move(taking);
        } catch (...) {
            co_return;
        }
        if (!snapshot || token.isCancelled() || !self)
            co_return;
        self->playlist_.setRemote(std::move(*snapshot));
    }
}

// The system's Now Playing centre -----------------------------------------------------------------

void OutputsController::publishExternal(const NowPlaying& value)
{
    const std::optional<MusicBackendKit::ArtworkRef> held =
        externalArtwork_ ? std::optional(externalArtwork_->ref) : std::nullopt;
    if (value.artwork != held) {
        if (!value.artwork) {
            externalArtworkTask_.invalidate();
            externalArtwork_.reset();
        } else {
            const Support::LatestOnly::Ticket ticket = externalArtworkTask_.begin();
            externalArtwork_ = ExternalArtwork{*value.artwork, std::nullopt};
            fetchExternalArtwork(QPointer<OutputsController>(this), router_->remote(), *value.artwork, ticket);
        }
    }
    if (nowPlayingBridge_)
        nowPlayingBridge_->showExternal(systemSnapshot(value, wallClock_()),
                                        externalArtwork_ ? externalArtwork_->data : std::nullopt);
}

QCoro::Task<void> OutputsController::fetchExternalArtwork(QPointer<OutputsController> self,
                                                    std::shared_ptr<MusicBackendKit::MusicBackend> backend,
                                                    MusicBackendKit::ArtworkRef ref, Support::LatestOnly::Ticket ticket)
{
    std::optional<QByteArray> data;
    try {
        auto fetching = backend->artwork(ref, followingArtworkPixels, ticket.token);
        QByteArray bytes = co_await std::move(fetching);
        if (!bytes.isEmpty())
            data = std::move(bytes);
    } catch (...) {
        // A failed fetch leaves the text without an image.
    }
    if (!self || ticket.token.isCancelled() || !self->externalArtworkTask_.isCurrent(ticket))
        co_return;
    if (!self->externalArtwork_ || self->externalArtwork_->ref != ref)
        co_return;
    self->externalArtwork_->data = data;
    if (self->nowPlayingBridge_)
        self->nowPlayingBridge_->showExternal(systemSnapshot(self->nowPlaying_, self->wallClock_()), data);
}

std::optional<AudioCore::NowPlayingSnapshot> OutputsController::systemSnapshot(const NowPlaying& value, Date date)
{
    if (value.state == NowPlaying::State::stopped)
        return std::nullopt;
    AudioCore::NowPlayingSnapshot snapshot;
    snapshot.state = value.state == NowPlaying::State::playing ? AudioCore::PlaybackState::playing
                                                               : AudioCore::PlaybackState::paused;
    snapshot.title = value.title.value_or(QStringLiteral("Unknown title"));
    snapshot.artist = value.artist.value_or(MusicBackendKit::ArtistName::unknown());
    snapshot.album = value.album;
    const double duration = value.duration.value_or(0);
    snapshot.duration = std::isfinite(duration) && duration > 0 ? duration : 0;
    // Extrapolated while playing, capped by a known duration, never negative (NaN gives 0).
    const double elapsed = value.elapsedAt(date);
    snapshot.elapsed = std::isfinite(elapsed) && elapsed > 0 ? elapsed : 0;
    if (snapshot.duration > 0 && snapshot.elapsed > snapshot.duration)
        snapshot.elapsed = snapshot.duration;
    return snapshot;
}

// A row of a server's queue ----------------------------------------------------------------------

void OutputsController::playRemoteQueueRow(int row)
{
    const OutputDevice::ID output = selectedOutput_;
    runRemoteRow(QPointer<OutputsController>(this), router_->backend(output), output, row);
}

QCoro::Task<void> OutputsController::runRemoteRow(QPointer<OutputsController> self,
                                            std::shared_ptr<MusicBackendKit::MusicBackend> backend,
                                            OutputDevice::ID output, int row)
{
    try {
        auto editing = backend->edit(MusicBackendKit::QueueEdit::play(row), output, {});
        co_await std::move(editing);
    } catch (...) {
        if (self)
            Q_EMIT self->failed(std::current_exception());
    }
}

} // namespace Tavlen
