// Remote queues: one record per open queue stream, each running a queue watch on the held client
// (or holding the empty snapshot it was given while no client is held); the queue edits and
// saving a queue as a playlist, with the server's refusals turned into the contract's errors.
#include "MusicAssistantKit/Backend/MusicAssistantBackend.h"

#include "MusicAssistantKit/Backend/MAQueueWatch.h"
#include "MusicAssistantKit/Backend/MusicAssistantBackendSteps.h"
#include "MusicAssistantKit/Client/MusicAssistantError.h"

#include "MusicBackendKit/MusicBackendError.h"
#include "MusicBackendKit/QueueEditError.h"

#include "Support/CancelledError.h"

#include <QCoreApplication>

#include <algorithm>
#include <vector>

namespace MusicAssistantKit {

using MusicBackendKit::MusicBackendError;
using MusicBackendKit::QueueEdit;
using MusicBackendKit::QueueEditError;
using MusicBackendKit::RemoteQueueItem;
using MusicBackendKit::RemoteQueueSnapshot;
using namespace MusicAssistantBackendSteps;

// The next two texts are what queueSaveFailure substitutes for the matching server refusals.
const QString MusicAssistantBackend::playlistNameMissingText = QStringLiteral("The playlist needs a name.");
const QString MusicAssistantBackend::emptyQueueText = QStringLiteral("The queue is empty: there is nothing to save.");
const QString MusicAssistantBackend::nothingToSaveText = QStringLiteral("Nothing in this queue can go in a playlist.");

namespace {

// Owns the watch for as long as it runs.
QCoro::Task<void> backendRunQueueWatch(std::unique_ptr<MAQueueWatch> watch, Support::CancellationToken token)
{
    // The watch is a parameter of this coroutine, so it lives until run finishes, which a cancel
    // on the token brings about.
    auto running = watch->run(std::move(token));
    co_await std::move(running);
}

// A server refusal of an edit that names the buffer is the contract's buffered refusal.
std::exception_ptr queueEditFailure(std::exception_ptr error)
{
    // Rethrowing is how the stored exception's type is tested; a server error whose details match
    // isBufferedRefusal is replaced, and every other failure comes back unchanged.
    try {
        std::rethrow_exception(error);
    } catch (const MusicAssistantError& failure) {
        if (failure.kind() == MusicAssistantError::Kind::server
            && MusicAssistantBackend::isBufferedRefusal(failure.details()))
            return std::make_exception_ptr(QueueEditError::buffered());
    } catch (...) {
    }
    return error;
}

// For server errors, isEmptyQueueRefusal is tested first, so code 8 or empty-queue wording gives
// emptyQueueText even before code 3 is looked at. All other failures are returned as they were.
std::exception_ptr queueSaveFailure(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const MusicAssistantError& failure) {
        if (failure.kind() == MusicAssistantError::Kind::server) {
            if (MusicAssistantBackend::isEmptyQueueRefusal(failure.code(), failure.details()))
                return std::make_exception_ptr(MusicBackendError::backend(MusicAssistantBackend::emptyQueueText));
            if (failure.code() == 3)
                return std::make_exception_ptr(MusicBackendError::backend(MusicAssistantBackend::nothingToSaveText));
        }
    } catch (...) {
    }
    return error;
}

} // namespace

// Erasing a record from queueWatchers_ therefore cancels its watch.
MusicAssistantBackend::QueueWatcher::~QueueWatcher()
{
    if (task)
        task->cancel();
}

// Streams ------------------------------------------------------------------------------------

Support::Channel<RemoteQueueSnapshot> MusicAssistantBackend::queue(OutputID on)
{
    // A newest(1) buffer keeps only the latest snapshot for a slow reader; each stream gets a
    // fresh key from the counter.
    auto [channel, sender] = Support::Channel<RemoteQueueSnapshot>::make(Support::ChannelBuffering::newest(1));
    const quint64 key = nextWatcherKey_++;
    queueWatchers_.try_emplace(key, std::move(on), sender);
    // May run on any thread: only post the removal, holding nothing strong.
    sender.onTermination([weak = weak_from_this(), key](Support::ChannelTermination) {
        // The erase is queued to the application object's thread, and a backend already destroyed
        // is skipped by the weak lock.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [weak, key] {
                if (auto self = weak.lock())
                    self->queueWatchers_.erase(key);
            },
            Qt::QueuedConnection);
    });
    // Started only after insertion, since startQueueWatcher looks the record up by key.
    startQueueWatcher(key);
    return std::move(channel);
}

// Keeps at most one watch per record by cancelling any running task first. Without a client the
// record gets an empty snapshot and no task; otherwise its watch pushes every snapshot into the
// record's sender. An unknown key does nothing.
void MusicAssistantBackend::startQueueWatcher(quint64 key)
{
    const auto found = queueWatchers_.find(key);
    if (found == queueWatchers_.end())
        return;
    QueueWatcher& record = found->second;
    if (record.task) {
        record.task->cancel();
        record.task.reset();
    }
    if (!client_) {
        record.sender.push(RemoteQueueSnapshot::empty(record.output));
        return;
    }
    record.task.emplace();
    // The resolver holds the client as it is now and only a weak backend, so a later client change
    // takes effect only through a restart.
    MAQueueWatch::ResolveQueueID resolve = [weak = weak_from_this(), output = record.output,
                                            client = client_](Support::CancellationToken token) {
        return resolveWatchedQueueID(weak, output, client, std::move(token));
    };
    auto watch = std::make_unique<MAQueueWatch>(
        client_, record.output, clock_, queuePolicy_, std::move(resolve),
        [sender = record.sender](const RemoteQueueSnapshot& snapshot) { sender.push(snapshot); });
    backendRunQueueWatch(std::move(watch), record.task->token());
}

QCoro::Task<QString> MusicAssistantBackend::resolveWatchedQueueID(std::weak_ptr<MusicAssistantBackend> weak,
                                                                  OutputID output,
                                                                  std::shared_ptr<MusicAssistantClient> client,
                                                                  Support::CancellationToken token)
{
    // Drops the strong reference before the wait, so a pending resolution does not keep the
    // backend alive; a backend already gone ends the watch's resolution as cancelled.
    auto self = weak.lock();
    if (!self)
        throw Support::CancelledError();
    auto resolving = self->queueID(std::move(output), std::move(client), token);
    self.reset();
    co_return co_await std::move(resolving);
}

void MusicAssistantBackend::restartQueueWatchers()
{
    // Keys are gathered first so that each restart looks its record up afresh instead of working
    // through an iteration over the map it changes.
    std::vector<quint64> keys;
    for (const auto& [key, record] : queueWatchers_)
        keys.push_back(key);
    for (quint64 key : keys)
        startQueueWatcher(key);
}

// Records stay in the map, so restartQueueWatchers can later resume every open stream.
void MusicAssistantBackend::stopQueueWatchers()
{
    for (auto& [key, record] : queueWatchers_) {
        if (record.task) {
            record.task->cancel();
            record.task.reset();
        }
        record.sender.push(RemoteQueueSnapshot::empty(record.output));
    }
}

// Edits --------------------------------------------------------------------------------------

QCoro::Task<void> MusicAssistantBackend::edit(QueueEdit edit, OutputID on, Token token)
{
    // The queue id is resolved again for each edit; every failure, including notConnected, goes
    // through queueEditFailure and then map.
    try {
        auto client = requireClient(client_);
        auto resolving = queueID(std::move(on), client, token);
        const QString id = co_await std::move(resolving);
        switch (edit.kind) {
        case QueueEdit::Kind::play: {
            auto sending = client->call(MARequest::queuePlayIndex(id, edit.index), std::nullopt, token);
            co_await std::move(sending);
            break;
        }
        case QueueEdit::Kind::remove: {
            QList<RemoteQueueItem> items = edit.items;
            // Highest index first; the sort is stable, so equal indices keep the caller's order.
            // Deletions are sent one at a time by item id, and a failure stops the rest while the
            // earlier ones stay done.
            std::stable_sort(items.begin(), items.end(),
                             [](const RemoteQueueItem& a, const RemoteQueueItem& b) { return a.index > b.index; });
            for (const RemoteQueueItem& item : items) {
                auto sending = client->call(MARequest::queueDeleteItem(id, item.id), std::nullopt, token);
                co_await std::move(sending);
            }
            break;
        }
        case QueueEdit::Kind::move: {
            // A zero shift sends no move, though the queue id has already been resolved.
            if (edit.shift == 0)
                break;
            auto sending = client->call(MARequest::queueMoveItem(id, edit.itemID, edit.shift), std::nullopt, token);
            co_await std::move(sending);
            break;
        }
        case QueueEdit::Kind::clear: {
            auto sending = client->call(MARequest::queueClear(id), std::nullopt, token);
            co_await std::move(sending);
            break;
        }
        }
    } catch (...) {
        std::rethrow_exception(map(queueEditFailure(std::current_exception())));
    }
}

QCoro::Task<void> MusicAssistantBackend::saveQueueAsPlaylist(OutputID on, QString name, Token token)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        throw MusicBackendError::backend(playlistNameMissingText);
    try {
        auto client = requireClient(client_);
        auto resolving = queueID(std::move(on), client, token);
        const QString id = co_await std::move(resolving);
        auto sending = client->call(MARequest::queueSaveAsPlaylist(id, trimmed), std::nullopt, token);
        co_await std::move(sending);
    } catch (...) {
        std::rethrow_exception(map(queueSaveFailure(std::current_exception())));
    }
}

bool MusicAssistantBackend::isBufferedRefusal(const QString& details)
{
    const QString lowered = details.toLower();
    // Matches case-insensitively, so "IndexError" or "Buffer full" both count.
    return lowered.contains(u"indexerror") || lowered.contains(u"buffer");
}

bool MusicAssistantBackend::isEmptyQueueRefusal(qint64 code, const QString& details)
{
    // Code 8 alone is enough; otherwise the wording decides, whatever the code.
    if (code == 8)
        return true;
    const QString lowered = details.toLower();
    return lowered.contains(u"empty queue") || lowered.contains(u"queueempty");
}

} // namespace MusicAssistantKit
