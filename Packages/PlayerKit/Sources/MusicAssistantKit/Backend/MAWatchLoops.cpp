/*
 * Runs a watch's event, poll and connection loops as children of one task group, plus a debounced
 * refetch that joins the same group. group_ points at that group only while run is inside it, so
 * scheduleRefetch does nothing before or after. refetchTask_ marks a pending debounce, and later
 * requests are folded into it until its sleep ends.
 */
#include "MusicAssistantKit/Backend/MAWatchLoops.h"

#include "Support/CancelledError.h"
#include "Support/Sleeper.h"
#include "Support/TaskGroup.h"

namespace MusicAssistantKit {

using Support::CancellationToken;
using Support::CancelledError;

MAWatchLoops::MAWatchLoops(Support::Sleeper& clock, std::chrono::nanoseconds refetchDebounce, Refetch refetch)
    : clock_(clock), refetchDebounce_(refetchDebounce), refetch_(std::move(refetch))
{
}

QCoro::Task<void> MAWatchLoops::run(Support::Channel<MAServerEvent> events, Support::Channel<ConnectionState> states,
                                    Handle handle, PollLoop pollLoop, CancellationToken token)
{
    {
        Support::TaskGroup<void> group(token);
        // group_ points at a local and is cleared before the group goes out of scope, so
        // scheduleRefetch never reaches a dead group.
        group_ = &group;
        group.add([&events, &handle](CancellationToken child) {
            return eventLoop(std::move(events), std::move(handle), child);
        });
        group.add([&pollLoop](CancellationToken child) { return pollLoop(child); });
        group.add([this, &states](CancellationToken child) { return connectionLoop(std::move(states), child); });
        try {
            auto waiting = group.waitForAll();
            co_await std::move(waiting);
        } catch (...) {
        }
        group_ = nullptr;
    }
    // Cancels and clears any debounce source still set, so a later run can schedule again.
    if (refetchTask_) {
        refetchTask_->cancel();
        refetchTask_.reset();
    }
}

QCoro::Task<void> MAWatchLoops::eventLoop(Support::Channel<MAServerEvent> events, Handle handle,
                                          CancellationToken token)
{
    try {
        while (true) {
            auto taking = events.next(token);
            std::optional<MAServerEvent> event = co_await std::move(taking);
            // A closed channel ends the loop.
            if (!event)
                break;
            handle(*event, token);
        }
    } catch (const CancelledError&) {
    }
}

QCoro::Task<void> MAWatchLoops::connectionLoop(Support::Channel<ConnectionState> states, CancellationToken token)
{
    bool reconnected = false;
    try {
        while (true) {
            auto taking = states.next(token);
            std::optional<ConnectionState> state = co_await std::move(taking);
            if (!state)
                break;
            // Only a connected state that follows a reconnecting one refetches. Example:
            // connected, reconnecting, connected gives one refetch; the first connected gives
            // none.
            if (state->kind == ConnectionState::Kind::reconnecting) {
                reconnected = true;
            } else if (state->kind == ConnectionState::Kind::connected) {
                if (reconnected) {
                    auto fetching = refetch_(token);
                    co_await std::move(fetching);
                }
                reconnected = false;
            }
        }
    } catch (const CancelledError&) {
    }
}

void MAWatchLoops::scheduleRefetch(const CancellationToken& token)
{
    if (refetchTask_ || !group_)
        return;
    // The debounce's source is a child of the caller's token. The sleep listens to that source,
    // while the fetch itself runs under the group's child token.
    refetchTask_.emplace(token);
    group_->add([this, sleepToken = refetchTask_->token()](CancellationToken child) {
        return debouncedRefetch(sleepToken, child);
    });
}

QCoro::Task<void> MAWatchLoops::debouncedRefetch(CancellationToken sleepToken, CancellationToken token)
{
    try {
        auto sleeping = clock_.sleep(refetchDebounce_, sleepToken);
        co_await std::move(sleeping);
    } catch (const CancelledError&) {
        co_return;
    }
    // Cleared before fetching, so a request arriving during the fetch schedules a fresh debounce
    // instead of being folded into a fetch already under way.
    refetchTask_.reset();
    if (token.isCancelled())
        co_return;
    auto fetching = refetch_(token);
    co_await std::move(fetching);
}

} // namespace MusicAssistantKit
