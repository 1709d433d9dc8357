// Library change streams: every subscriber gets its own stream (newest 64 changes kept), fed by
// one follower task that reads the held client's events and classifies them with
// MALibraryChanges. The follower runs only while a client is held and somebody listens: connect()
// restarts it, the teardown of a client and the last subscriber leaving stop it. Subscribers
// outlive connections; they hear nothing while no client is held.
#include "MusicAssistantKit/Backend/MusicAssistantBackend.h"

#include "MusicAssistantKit/Backend/MALibraryChanges.h"
#include "MusicAssistantKit/Backend/MusicAssistantBackendLog.h"

#include "Support/CancelledError.h"

#include <QCoreApplication>

namespace MusicAssistantKit {

using MusicBackendKit::LibraryChange;

Support::Channel<LibraryChange> MusicAssistantBackend::libraryChanges()
{
    auto [channel, sender] = Support::Channel<LibraryChange>::make(Support::ChannelBuffering::newest(64));
    const quint64 key = nextLibraryActivityKey_++;
    libraryChangeContinuations_.emplace(key, sender);
    // May run on any thread: only post the removal, holding nothing strong.
    sender.onTermination([weak = weak_from_this(), key](Support::ChannelTermination) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [weak, key] {
                if (auto self = weak.lock())
                    self->removeLibraryChangeContinuation(key);
            },
            Qt::QueuedConnection);
    });
    if (!libraryChangeTask_)
        restartLibraryChanges();
    return std::move(channel);
}

void MusicAssistantBackend::removeLibraryChangeContinuation(quint64 key)
{
    libraryChangeContinuations_.erase(key);
    if (libraryChangeContinuations_.empty())
        cancelLibraryFollower();
}

void MusicAssistantBackend::cancelLibraryFollower()
{
    if (libraryChangeTask_) {
        libraryChangeTask_->cancel();
        libraryChangeTask_.reset();
    }
}

void MusicAssistantBackend::restartLibraryChanges()
{
    cancelLibraryFollower();
    if (!client_ || libraryChangeContinuations_.empty())
        return;
    libraryChangeTask_.emplace();
    qCDebug(lcMusicAssistantBackend, "library changes followed (%lld listening)",
            static_cast<long long>(libraryChangeContinuations_.size()));
    followLibraryChanges(weak_from_this(), client_, libraryChangeTask_->token());
}

QCoro::Task<void> MusicAssistantBackend::followLibraryChanges(std::weak_ptr<MusicAssistantBackend> weak,
                                                              std::shared_ptr<MusicAssistantClient> client,
                                                              Support::CancellationToken token)
{
    auto events = client->events();
    try {
        while (true) {
            auto taking = events.next(token);
            std::optional<MAServerEvent> event = co_await std::move(taking);
            if (!event || token.isCancelled())
                break;
            auto self = weak.lock();
            if (!self)
                break;
            self->libraryEvent(*event, client);
        }
    } catch (const Support::CancelledError&) {
    }
}

void MusicAssistantBackend::libraryEvent(const MAServerEvent& event, const std::shared_ptr<MusicAssistantClient>& client)
{
    if (!client_ || client_ != client)
        return;
    const QList<LibraryChange> changes = MALibraryChanges::classify(event);
    if (!changes.isEmpty())
        qCDebug(lcMusicAssistantBackend, "event %s: %lld library changes", qUtf8Printable(event.event),
                static_cast<long long>(changes.size()));
    for (const LibraryChange& change : changes)
        for (const auto& [key, sender] : libraryChangeContinuations_)
            sender.push(change);
}

} // namespace MusicAssistantKit
