/*
 * Finds the command list's address under a base URL, fetches it with a size cap and a timeout, and
 * parses it on a worker thread. Every failure except cancellation gives an empty list.
 */
#include "MusicAssistantKit/Commands/MAServerCommands.h"

#include "MusicAssistantKit/MABaseURL.h"
#include "MusicAssistantKit/MAJSON.h"
#include "MusicAssistantKit/Transport/MAHTTPResponse.h"
#include "MusicAssistantKit/Transport/MAHTTPTransport.h"

#include "Support/CancelledError.h"
#include "Support/ThreadHop.h"

namespace MusicAssistantKit {

std::optional<QUrl> MAServerCommands::url(const QUrl& base)
{
    return MABaseURL::endpoint(base, u"/api-docs/commands.json");
}

QCoro::Task<MAServerCommands> MAServerCommands::probe(MAHTTPTransport& transport, QUrl base,
                                                      std::chrono::nanoseconds timeout,
                                                      Support::CancellationToken cancel)
{
    cancel.throwIfCancelled();
    const std::optional<QUrl> address = url(base);
    // A base that yields no endpoint gives an empty list without any request.
    if (!address)
        co_return empty();
    std::optional<MAHTTPResponse> response;
    try {
        response = co_await transport.get(*address, {}, timeout, maxListBytes, cancel);
    } catch (const Support::CancelledError&) {
        throw;
    } catch (...) {
        co_return empty();
    }
    // Any status other than 200, including other 2xx codes, counts as no list.
    if (response->status != 200)
        co_return empty();
    auto reading = Support::runOnWorker([body = std::move(response->body)] { return parse(body); });
    co_return co_await std::move(reading);
}

MAServerCommands MAServerCommands::parse(const QByteArray& bytes)
{
    // parse is public, so it checks the cap itself even though probe passes the same cap to the
    // transport.
    if (bytes.size() > maxListBytes)
        return empty();
    MAJSON document;
    try {
        document = MAJSON::parse(bytes);
    } catch (const std::exception&) {
        return empty();
    }
    const MAJSON::Array* elements = document.arrayData();
    if (!elements)
        return empty();
    MAServerCommands commands;
    for (const MAJSON& element : *elements) {
        // A single non-object element empties the whole result: [{"command":"a"}, 5] gives empty.
        if (element.kind() != MAJSON::Kind::object)
            return empty();
        // Objects without a string "command" are skipped: [{"command":"players/all"},{"x":1}]
        // gives {"players/all"}.
        if (const MAJSON* command = element.find(u"command"); command && command->stringData())
            commands.names.insert(*command->stringData());
    }
    return commands;
}

size_t qHash(const MAServerCommands& commands, size_t seed)
{
    return ::qHash(commands.names, seed);
}

} // namespace MusicAssistantKit
