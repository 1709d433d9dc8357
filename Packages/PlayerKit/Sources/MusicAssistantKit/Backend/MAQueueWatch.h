// Follows the play queue of one output on the server and publishes it as RemoteQueueSnapshots:
// the queue record, then its items page by page up to the cap, one snapshot per page. Fetches
// again after a matching queue event (debounced), after the client reconnected, and every poll
// interval. Only the newest fetch publishes (a generation number is checked after every wait),
// and a snapshot equal to the last one published is not published again.
//
// Confined to the main thread and owned by the coroutine that runs it; its state is touched
// only between co_awaits. run(), its loops in MAWatchLoops:
//
//   subscribe events, states ─▶ refetch ─▶ ┌ event loop ─ "queue_items_updated"/"queue_updated"
//                                          │              for queueID → debounced refetch
//                                          ├ poll loop ── sleep 30 s, refetch
//                                          ├ connection loop ─ reconnected → refetch
//                                          └ debounced refetch (one at most)
//   cancelled ─▶ every child ends ─▶ the pending debounced refetch is cancelled
//
// Failures are logged ("queue refetch failed: <error class>") and end only that fetch.
#pragma once

#include "MusicAssistantKit/Backend/MAQueuePolicy.h"
#include "MusicAssistantKit/Backend/MAWatchLoops.h"
#include "MusicAssistantKit/Models/MAQueueItem.h"
#include "MusicAssistantKit/Models/MAServerEvent.h"

#include "MusicBackendKit/OutputDevice.h"
#include "MusicBackendKit/RemoteQueueItem.h"
#include "MusicBackendKit/RemoteQueueSnapshot.h"

#include "Support/CancellationToken.h"

#include <QCoroTask>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace Support {
class Sleeper;
} // namespace Support

namespace MusicAssistantKit {

class MusicAssistantClient;

class MAQueueWatch {
public:
    using RemoteQueueSnapshot = MusicBackendKit::RemoteQueueSnapshot;
    // The output's server queue id, asked at the start of every fetch; may throw.
    using ResolveQueueID = std::function<QCoro::Task<QString>(Support::CancellationToken)>;
    // Publishes one snapshot; called synchronously on the main thread, in publication order.
    using Yield = std::function<void(const RemoteQueueSnapshot&)>;

    MAQueueWatch(std::shared_ptr<MusicAssistantClient> client, MusicBackendKit::OutputDevice::ID output,
                 Support::Sleeper& clock, MAQueuePolicy policy, ResolveQueueID resolveQueueID, Yield yield);
    MAQueueWatch(const MAQueueWatch&) = delete;
    MAQueueWatch& operator=(const MAQueueWatch&) = delete;

    // The whole watch; returns once `token` is cancelled and every loop has ended. Never throws.
    // Called once.
    QCoro::Task<void> run(Support::CancellationToken token);

    // The row of the item at `position` of the whole queue (used when the item has no index).
    static MusicBackendKit::RemoteQueueItem row(const MAQueueItem& item, qint64 position);
    // The class name of a failure, for the log: "MusicAssistantError", "CancelledError", …
    static QString errorClassName(const std::exception_ptr& error);

    // Inspection
    const std::optional<QString>& queueID() const { return queueID_; }
    qint64 generation() const { return generation_; }

private:
    // A matching queue event schedules a debounced refetch.
    void handle(const MAServerEvent& event, const Support::CancellationToken& token);
    QCoro::Task<void> pollLoop(Support::CancellationToken token);
    QCoro::Task<void> refetch(Support::CancellationToken token);
    void publish(RemoteQueueSnapshot snapshot, const Support::CancellationToken& token);

    const std::shared_ptr<MusicAssistantClient> client_;
    const MusicBackendKit::OutputDevice::ID output_;
    Support::Sleeper& clock_;
    const MAQueuePolicy policy_;
    const ResolveQueueID resolveQueueID_;
    const Yield yield_;

    std::optional<QString> queueID_;
    qint64 generation_ = 0;
    std::optional<RemoteQueueSnapshot> last_;
    MAWatchLoops loops_;
};

} // namespace MusicAssistantKit
