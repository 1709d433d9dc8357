// The loops a watch of one server player keeps side by side (MANowPlayingWatch, MAQueueWatch):
// run() takes the server's events and connection states and runs, in one task group under the
// caller's token,
//
//   ┌ event loop ────── every event to the watch's handler
//   ├ poll loop ─────── the watch's own
//   ├ connection loop ─ reconnected → refetch
//   └ debounced refetch (one at most, scheduleRefetch)
//
// and returns once the token is cancelled and every child has ended, the pending debounced
// refetch cancelled. A scheduled refetch runs refetchDebounce after the first request of a
// burst; requests while it sleeps are folded into it.
//
// Confined to the main thread; its owner's refetch, handler and poll loop are called on it.
#pragma once

#include "MusicAssistantKit/Client/ConnectionState.h"
#include "MusicAssistantKit/Models/MAServerEvent.h"

#include "Support/CancellationSource.h"
#include "Support/CancellationToken.h"
#include "Support/Channel.h"

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <optional>

namespace Support {
class Sleeper;
template <typename T>
class TaskGroup;
} // namespace Support

namespace MusicAssistantKit {

class MAWatchLoops {
public:
    using Refetch = std::function<QCoro::Task<void>(Support::CancellationToken)>;
    using Handle = std::function<void(const MAServerEvent&, const Support::CancellationToken&)>;
    using PollLoop = std::function<QCoro::Task<void>(Support::CancellationToken)>;

    MAWatchLoops(Support::Sleeper& clock, std::chrono::nanoseconds refetchDebounce, Refetch refetch);
    MAWatchLoops(const MAWatchLoops&) = delete;
    MAWatchLoops& operator=(const MAWatchLoops&) = delete;

    // The three loops and the debounced refetch, until `token` is cancelled. Never throws.
    QCoro::Task<void> run(Support::Channel<MAServerEvent> events, Support::Channel<ConnectionState> states,
                          Handle handle, PollLoop pollLoop, Support::CancellationToken token);
    // A refetch refetchDebounce from now, unless one is pending or the loops are not running.
    void scheduleRefetch(const Support::CancellationToken& token);

private:
    static QCoro::Task<void> eventLoop(Support::Channel<MAServerEvent> events, Handle handle,
                                       Support::CancellationToken token);
    QCoro::Task<void> connectionLoop(Support::Channel<ConnectionState> states, Support::CancellationToken token);
    QCoro::Task<void> debouncedRefetch(Support::CancellationToken sleepToken, Support::CancellationToken token);

    Support::Sleeper& clock_;
    const std::chrono::nanoseconds refetchDebounce_;
    const Refetch refetch_;
    // The pending debounced refetch, while it sleeps.
    std::optional<Support::CancellationSource> refetchTask_;
    Support::TaskGroup<void>* group_ = nullptr;
};

} // namespace MusicAssistantKit
