// Now-playing streams: one record per open stream, each running a now-playing watch on the held
// client, waiting for This Mac's server player, or holding the idle snapshot it was given while
// no client is held. Connecting restarts every record, dropping the client stops them (each
// stream gets one idle snapshot and stays open); only the consumer ends a stream, and its
// termination removes the record from the main thread.
#include "MusicAssistantKit/Backend/MusicAssistantBackend.h"

#include "MusicAssistantKit/Backend/MANowPlayingWatch.h"
#include "MusicAssistantKit/Backend/MusicAssistantBackendLog.h"

#include <QCoreApplication>

#include <vector>

namespace MusicAssistantKit {

using MusicBackendKit::NowPlaying;
using MusicBackendKit::OutputDevice;

namespace {

// Owns the watch for as long as it runs.
QCoro::Task<void> backendRunNowPlayingWatch(std::unique_ptr<MANowPlayingWatch> watch, Support::CancellationToken token)
{
    auto running = watch->run(std::move(token));
    co_await std::move(running);
}

} // namespace

MusicAssistantBackend::Watcher::~Watcher()
{
    if (task)
        task->cancel();
}

Support::Channel<NowPlaying> MusicAssistantBackend::nowPlaying(OutputID on)
{
    auto [channel, sender] = Support::Channel<NowPlaying>::make(Support::ChannelBuffering::newest(1));
    const quint64 key = nextWatcherKey_++;
    watchers_.try_emplace(key, std::move(on), sender);
    // May run on any thread: only post the removal, holding nothing strong.
    sender.onTermination([weak = weak_from_this(), key](Support::ChannelTermination) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [weak, key] {
                if (auto self = weak.lock())
                    self->watchers_.erase(key);
            },
            Qt::QueuedConnection);
    });
    startWatcher(key);
    return std::move(channel);
}

void MusicAssistantBackend::startWatcher(quint64 key)
{
    const auto found = watchers_.find(key);
    if (found == watchers_.end())
        return;
    Watcher& record = found->second;
    if (record.task) {
        record.task->cancel();
        record.task.reset();
    }
    const bool thisMac = record.output == OutputDevice::thisMacID();
    if (client_ && !thisMac) {
        record.task.emplace();
        auto watch = std::make_unique<MANowPlayingWatch>(
            client_, record.output, clock_, policy_, wallClock_,
            [sender = record.sender](const NowPlaying& snapshot) { sender.push(snapshot); }, playerCache(client_));
        backendRunNowPlayingWatch(std::move(watch), record.task->token());
        qCDebug(lcMusicAssistantBackend, "now playing watch started (%lld active)",
                static_cast<long long>(watchers_.size()));
        return;
    }
    if (client_ && thisMac && localClientID_) {
        record.task.emplace();
        runLocalNowPlayingWatch(weak_from_this(), client_, record.sender, record.task->token());
        return;
    }
    record.sender.push(NowPlaying::idle(record.output, wallClock_()));
}

QCoro::Task<void> MusicAssistantBackend::runLocalNowPlayingWatch(std::weak_ptr<MusicAssistantBackend> weak,
                                                                 std::shared_ptr<MusicAssistantClient> client,
                                                                 Support::ChannelSender<NowPlaying> sender,
                                                                 Support::CancellationToken token)
{
    auto self = weak.lock();
    if (!self)
        co_return;
    auto awaiting = self->awaitLocalPlayerID(sender, token);
    self.reset();
    const std::optional<QString> playerID = co_await std::move(awaiting);
    if (!playerID || token.isCancelled())
        co_return;
    self = weak.lock();
    if (!self)
        co_return;
    // The server player's snapshots, relabelled as This Mac's.
    MANowPlayingWatch watch(
        client, OutputID(*playerID), self->clock_, self->policy_, self->wallClock_,
        [sender](const NowPlaying& snapshot) {
            NowPlaying relabelled = snapshot;
            relabelled.output = OutputDevice::thisMacID();
            sender.push(std::move(relabelled));
        },
        self->playerCache(client));
    self.reset();
    auto running = watch.run(token);
    co_await std::move(running);
}

std::function<void(const MAPlayer&)> MusicAssistantBackend::playerCache(const std::shared_ptr<MusicAssistantClient>& client)
{
    // Stricter than "some client is held": a record fetched on a dropped or replaced client is
    // not the held server's news.
    return [weak = weak_from_this(), followed = std::weak_ptr<MusicAssistantClient>(client)](const MAPlayer& player) {
        auto self = weak.lock();
        if (!self || !self->client_ || self->client_ != followed.lock())
            return;
        self->players_.insert(player.playerID, player);
    };
}

void MusicAssistantBackend::restartWatchers()
{
    restartQueueWatchers();
    std::vector<quint64> keys;
    for (const auto& [key, record] : watchers_)
        keys.push_back(key);
    for (quint64 key : keys)
        startWatcher(key);
}

void MusicAssistantBackend::stopWatchers()
{
    stopQueueWatchers();
    for (auto& [key, record] : watchers_) {
        if (record.task) {
            record.task->cancel();
            record.task.reset();
        }
        record.sender.push(NowPlaying::idle(record.output, wallClock_()));
    }
}

void MusicAssistantBackend::restartLocalWatchers()
{
    std::vector<quint64> keys;
    for (const auto& [key, record] : watchers_)
        if (record.output == OutputDevice::thisMacID())
            keys.push_back(key);
    for (quint64 key : keys)
        startWatcher(key);
}

} // namespace MusicAssistantKit
