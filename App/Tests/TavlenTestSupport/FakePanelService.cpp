/*
 * Queues each open, save and playlist-name request as a completion that the test resolves later.
 * Open and save share one queue, which answer() resolves oldest first. Name prompts have their own
 * queue, resolved by answerName().
 */
#include "TavlenTestSupport/FakePanelService.h"

namespace TavlenTestSupport {

void FakePanelService::answer(std::optional<QStringList> paths)
{
    // With nothing pending, the answer is dropped.
    if (pending_.isEmpty())
        return;
    pending_.takeFirst().resolve(std::move(paths));
}

QCoro::Task<std::optional<QStringList>> FakePanelService::open(Tavlen::PanelRequest request)
{
    openRequests.append(request);
    Support::Completion<std::optional<QStringList>> answered;
    pending_.append(answered);
    auto waiting = answered.wait();
    co_return co_await std::move(waiting);
}

QCoro::Task<std::optional<QString>> FakePanelService::save(Tavlen::PanelRequest request)
{
    saveRequests.append(request);
    Support::Completion<std::optional<QStringList>> answered;
    pending_.append(answered);
    auto waiting = answered.wait();
    const std::optional<QStringList> paths = co_await std::move(waiting);
    // A cancel and an empty path list both end as no path; otherwise the first path is the one
    // saved.
    if (!paths || paths->isEmpty())
        co_return std::nullopt;
    co_return paths->first();
}

void FakePanelService::answerName(std::optional<QString> name)
{
    if (pendingNames_.isEmpty())
        return;
    pendingNames_.takeFirst().resolve(std::move(name));
}

QCoro::Task<std::optional<QString>> FakePanelService::askPlaylistName(QString defaultName)
{
    nameRequests.append(defaultName);
    Support::Completion<std::optional<QString>> answered;
    pendingNames_.append(answered);
    auto waiting = answered.wait();
    co_return co_await std::move(waiting);
}

} // namespace TavlenTestSupport
