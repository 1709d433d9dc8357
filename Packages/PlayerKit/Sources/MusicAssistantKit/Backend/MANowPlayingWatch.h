// Keeps one server player's now-playing state current for one subscriber of the backend's
// now-playing stream: holds the last player and active-queue records, applies the server's
// events to them, fetches them again when an event cannot be applied, after a reconnection and
// on a poll, and hands over a snapshot whenever it differs visibly from the last one.
//
// Confined to the main thread and owned by the coroutine that runs it; its state is touched
// only between co_awaits. run() keeps three loops side by side in one task group under the
// caller's token, and the debounced refetch as a fourth child with its own source (MAWatchLoops):
//
//   subscribe events, states ─▶ "time" (skew) ─▶ refetch ─▶ ┌ event loop ─ handle()
//                                                           ├ poll loop ── sleep 1 s / 10 s, refetch
//                                                           ├ connection loop ─ reconnected → refetch
//                                                           └ debounced refetch (one at most)
//   cancelled ─▶ every child ends ─▶ "watch ended: …" (last)
//
// Polling: 1 s (eagerPoll) until an event has been applied, then 10 s (relaxedPoll), a relaxed
// poll skipped when an event was applied during its sleep. A burst of events that need a
// refetch gives one, refetchDebounce after the first. Dates: positions, stamps and the skew are
// double seconds since 1970; the wall clock dates the snapshots.
#pragma once

#include "MusicAssistantKit/Backend/MANowPlayingPolicy.h"
#include "MusicAssistantKit/Backend/MAWatchLoops.h"
#include "MusicAssistantKit/Models/MAPlayer.h"
#include "MusicAssistantKit/Models/MAPlayerQueue.h"
#include "MusicAssistantKit/Models/MAServerEvent.h"

#include "MusicBackendKit/NowPlaying.h"
#include "MusicBackendKit/OutputDevice.h"

#include "Support/CancellationToken.h"

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace Support {
class Sleeper;
} // namespace Support

namespace MusicAssistantKit {

class MusicAssistantClient;

class MANowPlayingWatch {
public:
    using NowPlaying = MusicBackendKit::NowPlaying;
    using WallClock = std::function<std::chrono::system_clock::time_point()>;
    // Hands one snapshot to the subscriber; called synchronously on the main thread.
    using Yield = std::function<void(const NowPlaying&)>;
    // Hands every freshly obtained player record to the backend's player cache; synchronous.
    using CachePlayer = std::function<void(const MAPlayer&)>;

    MANowPlayingWatch(std::shared_ptr<MusicAssistantClient> client, MusicBackendKit::OutputDevice::ID output,
                      Support::Sleeper& clock, MANowPlayingPolicy policy, WallClock wallClock, Yield yield,
                      CachePlayer cachePlayer);
    MANowPlayingWatch(const MANowPlayingWatch&) = delete;
    MANowPlayingWatch& operator=(const MANowPlayingWatch&) = delete;

    // The whole watch; returns once `token` is cancelled and every loop has ended. Never throws.
    // Called once.
    QCoro::Task<void> run(Support::CancellationToken token);

    // Whether both snapshots show the same thing at `at`: equal apart from the position, and
    // positions extrapolated to `at` within 0.5 s of each other.
    static bool same(const NowPlaying& a, const NowPlaying& b, NowPlaying::Date at);

    // Inspection
    qint64 appliedEvents() const { return appliedEvents_; }
    qint64 refetches() const { return refetches_; }
    qint64 polls() const { return polls_; }
    // The poll loop is asleep until its next poll (not fetching).
    bool isWaitingToPoll() const { return waitingToPoll_; }
    double skewSeconds() const { return skew_; }
    const std::optional<MAPlayer>& player() const { return player_; }
    const std::optional<MAPlayerQueue>& queue() const { return queue_; }

private:
    QCoro::Task<void> pollLoop(Support::CancellationToken token);
    QCoro::Task<void> measureSkew(Support::CancellationToken token);
    QCoro::Task<void> refetch(Support::CancellationToken token);
    void handle(const MAServerEvent& event, const Support::CancellationToken& token);
    void applied(const QString& eventName, const Support::CancellationToken& token);
    void emit(const Support::CancellationToken& token);
    double wallSeconds() const;

    const std::shared_ptr<MusicAssistantClient> client_;
    const MusicBackendKit::OutputDevice::ID output_;
    Support::Sleeper& clock_;
    const MANowPlayingPolicy policy_;
    const WallClock wallClock_;
    const Yield yield_;
    const CachePlayer cachePlayer_;

    std::optional<MAPlayer> player_;
    std::optional<MAPlayerQueue> queue_;
    double skew_ = 0;
    std::optional<NowPlaying> last_;
    qint64 appliedEvents_ = 0;
    qint64 refetches_ = 0;
    qint64 polls_ = 0;
    bool waitingToPoll_ = false;
    MAWatchLoops loops_;
};

} // namespace MusicAssistantKit
