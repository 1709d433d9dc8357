/*
 * Implements the scripted fetch: scripts, the call log and the running and cancelled counters live
 * in one shared State that each fetch coroutine holds, so a call can outlive the
 * ScriptedServerInfoFetch object. Each call logs its URL, holds a running-count guard for its
 * whole lifetime, looks up its script by urlKey, then waits for cancellation, sleeps on the
 * injected clock or goes on at once, and finally throws or returns. Counters are plain ints on
 * State with no lock, so calls and queries are expected on one thread.
 */
#include "MusicAssistantKitTestSupport/ScriptedServerInfoFetch.h"

#include "MusicAssistantKit/Client/MusicAssistantError.h"
#include "MusicAssistantKit/Settings/MusicAssistantServerAddress.h"
#include "MusicAssistantKit/Transport/URLErrorCodes.h"

#include "Support/CancelledError.h"
#include "Support/Completion.h"
#include "Support/Sleeper.h"

namespace MusicAssistantKitTestSupport {

using MusicAssistantKit::MAServerInfo;
using MusicAssistantKit::MusicAssistantServerAddress;

namespace {

// One URL's outcome: info set means success, error set means throw; silent makes the call wait on
// a completion nobody resolves, and delay is then ignored.
struct ScriptedFetchScript {
    std::optional<MAServerInfo> info;
    std::exception_ptr error;
    std::chrono::nanoseconds delay{};
    bool silent = false;
};

} // namespace

struct ScriptedServerInfoFetch::State {
    explicit State(Support::Sleeper& sleeper) : clock(sleeper) {}
    Support::Sleeper& clock;
    QHash<QString, ScriptedFetchScript> scripts;
    QList<QUrl> calls;
    // running counts calls currently inside scriptedFetch; cancelled counts calls that ended by
    // cancellation, whether the wait threw or the token was found cancelled afterwards.
    int running = 0;
    int cancelled = 0;
};

namespace {

struct ScriptedFetchRunning {
    std::shared_ptr<ScriptedServerInfoFetch::State> state;
    // Constructor and destructor bracket the coroutine body, so running drops when the call
    // returns, throws or has its suspended frame destroyed.
    explicit ScriptedFetchRunning(std::shared_ptr<ScriptedServerInfoFetch::State> s) : state(std::move(s)) { ++state->running; }
    ~ScriptedFetchRunning() { --state->running; }
};

QCoro::Task<MAServerInfo> scriptedFetch(std::shared_ptr<ScriptedServerInfoFetch::State> state, QUrl url,
                                        Support::CancellationToken token)
{
    // Logged before the lookup, so calls() and callCount include refused and cancelled calls.
    state->calls.append(url);
    const ScriptedFetchRunning running(state);
    // A URL with no script gets a transport cannotConnectToHost error with no delay, the same
    // error refuse() sets.
    const ScriptedFetchScript script = state->scripts.value(
        MusicAssistantServerAddress::urlKey(url),
        ScriptedFetchScript{std::nullopt,
                            std::make_exception_ptr(MusicAssistantKit::MusicAssistantError::transport(
                                MusicAssistantKit::URLErrorCodes::cannotConnectToHost)),
                            {},
                            false});
    try {
        if (script.silent) {
            Support::Completion<void> never;
            auto waiting = never.wait(token);
            co_await std::move(waiting);
        } else if (script.delay > std::chrono::nanoseconds::zero()) {
            auto sleeping = state->clock.sleep(script.delay, token);
            co_await std::move(sleeping);
        }
    } catch (const Support::CancelledError&) {
        ++state->cancelled;
        throw;
    }
    // Checked again after a zero or finished delay, so a token already cancelled when the call
    // started still ends as a cancellation rather than an answer or a scripted error.
    if (token.isCancelled()) {
        ++state->cancelled;
        throw Support::CancelledError();
    }
    if (script.error)
        std::rethrow_exception(script.error);
    co_return *script.info;
}

} // namespace

ScriptedServerInfoFetch::ScriptedServerInfoFetch(Support::Sleeper& clock) : state_(std::make_shared<State>(clock)) {}

void ScriptedServerInfoFetch::answer(const QUrl& url, MAServerInfo info, std::chrono::nanoseconds delay)
{
    // insert replaces any earlier script for this key, so the last answer, fail, refuse or silence
    // given for a URL is the one used.
    state_->scripts.insert(MusicAssistantServerAddress::urlKey(url), ScriptedFetchScript{std::move(info), {}, delay, false});
}

void ScriptedServerInfoFetch::fail(const QUrl& url, std::exception_ptr error, std::chrono::nanoseconds delay)
{
    state_->scripts.insert(MusicAssistantServerAddress::urlKey(url), ScriptedFetchScript{std::nullopt, std::move(error), delay, false});
}

void ScriptedServerInfoFetch::refuse(const QUrl& url, std::chrono::nanoseconds delay)
{
    fail(url,
         std::make_exception_ptr(MusicAssistantKit::MusicAssistantError::transport(MusicAssistantKit::URLErrorCodes::cannotConnectToHost)),
         delay);
}

void ScriptedServerInfoFetch::silence(const QUrl& url)
{
    state_->scripts.insert(MusicAssistantServerAddress::urlKey(url), ScriptedFetchScript{std::nullopt, {}, {}, true});
}

MusicAssistantKit::MusicAssistantServerInfoFetch ScriptedServerInfoFetch::fetch() const
{
    return [state = state_](const QUrl& url, Support::CancellationToken token) { return scriptedFetch(state, url, std::move(token)); };
}

QList<QUrl> ScriptedServerInfoFetch::calls() const
{
    return state_->calls;
}

int ScriptedServerInfoFetch::callCount(const QUrl& url) const
{
    int count = 0;
    // Compares with sameURL rather than ==, so every call that sameURL matches to url is counted.
    for (const QUrl& call : std::as_const(state_->calls))
        count += MusicAssistantServerAddress::sameURL(call, url) ? 1 : 0;
    return count;
}

int ScriptedServerInfoFetch::runningCount() const
{
    return state_->running;
}

int ScriptedServerInfoFetch::cancelledCount() const
{
    return state_->cancelled;
}

// Only these fields are set; serverVersion is fixed at "2.5.0" and every other field stays as the
// {} initialization left it.
MAServerInfo ScriptedServerInfoFetch::info(const QString& serverID, std::optional<QString> name, qint64 schema,
                                           qint64 minSupported)
{
    MAServerInfo info{};
    info.serverID = serverID;
    info.serverVersion = QStringLiteral("2.5.0");
    info.schemaVersion = schema;
    info.minSupportedSchemaVersion = minSupported;
    info.name = std::move(name);
    return info;
}

} // namespace MusicAssistantKitTestSupport
