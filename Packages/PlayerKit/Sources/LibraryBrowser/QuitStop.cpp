/*
 * Decides which outputs get a stop at quit and sends those stops concurrently under a time limit.
 * targets filters and orders the outputs. run starts one detached send per target, all sharing one
 * QuitStopRun, then sleeps on the limit's token. The last send to return cancels that sleep, which
 * run reads as sent; a sleep that runs out answers timedOut.
 */
#include "LibraryBrowser/QuitStop.h"

#include "Support/CancellationSource.h"
#include "Support/CancelledError.h"
#include "Support/Defaults.h"
#include "Support/Sleeper.h"

namespace LibraryBrowser {

using MusicBackendKit::MusicBackend;
using MusicBackendKit::OutputDevice;
using MusicBackendKit::TransportCommand;

namespace {

// Shared by the stops of one run: how many have not returned, and the limit's sleep to cancel.
struct QuitStopRun {
    qsizetype remaining = 0;
    Support::CancellationSource limit;
};

QCoro::Task<void> quitStopSend(std::shared_ptr<MusicBackend> backend, OutputDevice::ID target,
                               std::shared_ptr<QuitStopRun> run)
{
    try {
        auto stopping = backend->transport(TransportCommand::stop(), target, {});
        co_await std::move(stopping);
    } catch (...) {
    }
    // Errors are swallowed above, so every send counts down exactly once, and the last one cancels
    // the sleep in run.
    if (--run->remaining == 0)
        run->limit.cancel();
}

} // namespace

bool QuitStop::isEnabled(const Support::Defaults& defaults)
{
    return defaults.boolValue(defaultsKey()).valueOr(true);
}

QList<OutputDevice::ID> QuitStop::targets(bool enabled, bool isConnected, const OutputDevice::ID& selected,
                                          const QList<OutputDevice::ID>& members, ThisMacFeed thisMacFeed)
{
    QList<OutputDevice::ID> result;
    if (!enabled || !isConnected)
        return result;
    // Selected comes first, then members: selected A with members A, This Mac, B gives A, B, and
    // This Mac is added back last only for a Music Assistant feed.
    QList<OutputDevice::ID> walk{selected};
    walk.append(members);
    for (const OutputDevice::ID& id : std::as_const(walk))
        if (id != OutputDevice::thisMacID() && !result.contains(id))
            result.append(id);
    if (thisMacFeed == ThisMacFeed::musicAssistant)
        result.append(OutputDevice::thisMacID());
    return result;
}

QCoro::Task<QuitStop::Outcome> QuitStop::run(QList<OutputDevice::ID> targets, std::shared_ptr<MusicBackend> backend,
                                             std::chrono::nanoseconds timeout, Support::Sleeper& sleeper)
{
    if (targets.isEmpty())
        co_return Outcome::sent;
    auto run = std::make_shared<QuitStopRun>();
    run->remaining = targets.size();
    const Support::CancellationToken limit = run->limit.token();
    for (const OutputDevice::ID& target : std::as_const(targets))
        quitStopSend(backend, target, run);
    try {
        auto sleeping = sleeper.sleep(timeout, limit);
        co_await std::move(sleeping);
    } catch (const Support::CancelledError&) {
        co_return Outcome::sent;
    }
    co_return Outcome::timedOut;
}

} // namespace LibraryBrowser
