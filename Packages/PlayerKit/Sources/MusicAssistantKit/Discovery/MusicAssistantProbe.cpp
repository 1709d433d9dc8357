/*
 * Races one fetch against one sleep inside a task group bound to the caller's token. Each child
 * turns its outcome into a Result instead of throwing. run() keeps whichever result comes first,
 * cancels the group and drains the other child, and then lets the caller's cancellation override
 * that result.
 */
#include "MusicAssistantKit/Discovery/MusicAssistantProbe.h"

#include "Support/CancelledError.h"
#include "Support/Sleeper.h"
#include "Support/TaskGroup.h"

namespace MusicAssistantKit {

namespace {

using ProbeKind = MusicAssistantProbe::Result::Kind;

QCoro::Task<MusicAssistantProbe::Result> probeFetchChild(QUrl url, MusicAssistantServerInfoFetch fetch,
                                                         Support::CancellationToken token)
{
    try {
        auto fetching = fetch(url, token);
        MAServerInfo info = co_await std::move(fetching);
        co_return MusicAssistantProbe::Result::answered(std::move(info));
    } catch (...) {
    }
    // Every exception lands here, and the token tells an abort from a real failure: a fetch
    // stopped because the sleep won reports cancelled, never failed.
    co_return MusicAssistantProbe::Result::of(token.isCancelled() ? ProbeKind::cancelled : ProbeKind::failed);
}

QCoro::Task<MusicAssistantProbe::Result> probeSleepChild(Support::Sleeper& sleeper, std::chrono::nanoseconds timeout,
                                                         Support::CancellationToken token)
{
    try {
        auto sleeping = sleeper.sleep(timeout, token);
        co_await std::move(sleeping);
    } catch (const Support::CancelledError&) {
        co_return MusicAssistantProbe::Result::of(ProbeKind::cancelled);
    }
    // A sleep that ends normally means the timeout elapsed before the fetch finished.
    co_return MusicAssistantProbe::Result::of(ProbeKind::timedOut);
}

} // namespace

QCoro::Task<MusicAssistantProbe::Result> MusicAssistantProbe::run(QUrl url, MusicAssistantServerInfoFetch fetch,
                                                                   Support::Sleeper& sleeper,
                                                                   std::chrono::nanoseconds timeout,
                                                                   Support::CancellationToken cancel)
{
    Support::TaskGroup<Result> group(cancel);
    // url and fetch are captured by copy, sleeper by reference.
    group.add([url, fetch](Support::CancellationToken token) { return probeFetchChild(url, fetch, token); });
    group.add([&sleeper, timeout](Support::CancellationToken token) { return probeSleepChild(sleeper, timeout, token); });

    // The children never throw; next() throws CancelledError only once every child has ended
    // and been taken, when `cancel` was cancelled.
    std::optional<Result> first;
    try {
        auto taking = group.next();
        std::optional<Support::FinishedChild<Result>> finished = co_await std::move(taking);
        // An empty first result leaves first unset, which becomes cancelled below.
        if (finished)
            first = std::move(finished->value);
        // Cancelling once a result is in stops the loser: a fetch that wins aborts the sleep, and
        // a timeout aborts the request.
        group.cancel();
        // Draining until next() gives none makes sure both children have ended before run()
        // returns.
        for (;;) {
            auto draining = group.next();
            std::optional<Support::FinishedChild<Result>> rest = co_await std::move(draining);
            if (!rest)
                break;
        }
    } catch (const Support::CancelledError&) {
    }
    // The check comes after draining, so a fetch that answered just before the caller cancelled is
    // still reported as cancelled.
    if (cancel.isCancelled() || !first)
        co_return Result::of(ProbeKind::cancelled);
    co_return std::move(*first);
}

} // namespace MusicAssistantKit
