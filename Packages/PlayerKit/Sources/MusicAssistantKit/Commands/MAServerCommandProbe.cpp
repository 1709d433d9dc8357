/*
 * Keeps the current server's command list, a cache of lists keyed by server identity, and at most
 * one running fetch. startCommandProbe either takes a cached list or launches runFetch, and
 * callers wait for it with awaitCommandProbe. The Fetch record is shared between the probe and the
 * running coroutine, so a cancelled or replaced fetch can still finish its waiters and then drop
 * its result. perform and noteUnsupported send calls through the current client and turn a code-12
 * refusal into a not-supported error while dropping that command from every list.
 */
#include "MusicAssistantKit/Commands/MAServerCommandProbe.h"

#include "MusicAssistantKit/Client/MusicAssistantClient.h"
#include "MusicAssistantKit/Client/MusicAssistantError.h"

#include "MusicBackendKit/MusicBackendError.h"

#include "Support/CancellationSource.h"
#include "Support/CancelledError.h"
#include "Support/Completion.h"

#include <QPointer>

#include <vector>

namespace MusicAssistantKit {

using MusicBackendKit::BackendCapabilities;
using MusicBackendKit::MusicBackendError;

// finish() hands the waiter list off with std::exchange before resolving each one, so finish() can
// run twice (after cancelFetch and again in runFetch) without resolving anyone twice.
struct MAServerCommandProbe::Fetch {
    Support::CancellationSource request;
    bool cancelled = false;
    bool finished = false;
    std::vector<Support::Completion<void>> waiters;

    void finish()
    {
        finished = true;
        for (auto& waiter : std::exchange(waiters, {}))
            waiter.resolve();
    }
};

MAServerCommandProbe::MAServerCommandProbe(MAHTTPTransport& http, ClientGetter client, ErrorMapping map,
                                           QObject* parent)
    : QObject(parent), http_(http), client_(std::move(client)), map_(std::move(map))
{
}

MAServerCommandProbe::~MAServerCommandProbe()
{
    cancelFetch();
}

QCoro::Task<void> MAServerCommandProbe::awaitCommandProbe(Support::CancellationToken cancel)
{
    cancel.throwIfCancelled();
    // With no fetch, or one already finished, there is nothing to wait for.
    if (!commandProbe_ || commandProbe_->finished)
        co_return;
    Support::Completion<void> done;
    commandProbe_->waiters.push_back(done);
    co_await done.wait(cancel);
}

void MAServerCommandProbe::startCommandProbe(const QUrl& base, const QString& identity)
{
    cancelFetch();
    // A cache hit drops the fetch record so awaitCommandProbe returns at once.
    if (auto cached = probedCommands_.constFind(identity); cached != probedCommands_.cend()) {
        serverCommands_ = *cached;
        commandProbe_.reset();
        return;
    }
    // The list is emptied before the fetch starts, so supports() answers false until it completes.
    serverCommands_ = MAServerCommands::empty();
    commandProbe_ = std::make_shared<Fetch>();
    // The task is not awaited; the caller returns while the fetch runs.
    runFetch(commandProbe_, base, identity);
}

QCoro::Task<void> MAServerCommandProbe::runFetch(std::shared_ptr<Fetch> fetch, QUrl base, QString identity)
{
    // The probe may be destroyed while the fetch is suspended; the Fetch stays alive through the
    // shared_ptr, and self turns null.
    QPointer self(this);
    MAServerCommands fetched;
    try {
        fetched = co_await MAServerCommands::probe(http_, base, fetchTimeout, fetch->request.token());
    } catch (...) {
        fetched = MAServerCommands::empty();
    }
    // A fetch cancelled by reset, by a newer start or by the destructor must not overwrite the
    // current list or the cache.
    if (fetch->cancelled || !self) {
        fetch->finish();
        co_return;
    }
    serverCommands_ = fetched;
    // Empty results are not cached, so the next connection to the same identity fetches again.
    if (!fetched.isEmpty())
        probedCommands_.insert(identity, fetched);
    fetch->finish();
}

void MAServerCommandProbe::cancelFetch()
{
    if (commandProbe_ && !commandProbe_->finished) {
        commandProbe_->cancelled = true;
        // A cancelled fetch counts as finished for those waiting on it.
        commandProbe_->finish();
        commandProbe_->request.cancel();
    }
}

std::exception_ptr MAServerCommandProbe::noteUnsupported(std::exception_ptr error, const QString& command)
{
    try {
        // Rethrowing is how the stored exception's type is inspected; anything other than a
        // code-12 server error goes to the general mapping.
        std::rethrow_exception(error);
    } catch (const MusicAssistantError& failure) {
        if (failure.kind() == MusicAssistantError::Kind::server
            && failure.code() == MAServerCommands::unsupportedCommandCode) {
            serverCommands_.remove(command);
            for (auto& list : probedCommands_)
                list.remove(command);
            // Only command names containing "playlist" report the playlists capability; others
            // report an empty capability set.
            const bool playlist = command.contains(u"playlist");
            return std::make_exception_ptr(
                MusicBackendError::unsupported(playlist ? BackendCapabilities::playlists : BackendCapabilities()));
        }
    } catch (...) {
    }
    return map_(error);
}

QCoro::Task<MAJSON> MAServerCommandProbe::perform(MARequest request, Support::CancellationToken cancel)
{
    cancel.throwIfCancelled();
    MusicAssistantClient* client = client_();
    if (!client)
        throw MusicBackendError::notConnected();
    QPointer self(this);
    // Copied before the request is moved into the call, since noteUnsupported needs the name
    // afterwards.
    const QString command = request.command;
    std::exception_ptr failure;
    try {
        co_return co_await client->call(std::move(request), std::nullopt, cancel);
    } catch (const Support::CancelledError&) {
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    // If the probe was destroyed during the call, the raw error is rethrown, since noteUnsupported
    // would touch its members.
    if (!self)
        std::rethrow_exception(failure);
    std::rethrow_exception(noteUnsupported(failure, command));
}

void MAServerCommandProbe::reset()
{
    cancelFetch();
    commandProbe_.reset();
    // The cache in probedCommands_ is kept across disconnects.
    serverCommands_ = MAServerCommands::empty();
}

} // namespace MusicAssistantKit
