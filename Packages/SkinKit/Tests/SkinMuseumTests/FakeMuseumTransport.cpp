/*
 * Implements the scripted transport. send picks its answer when called, optionally parks until
 * released, then either throws the scripted error or returns the response stamped with the request
 * URL.
 */
#include "FakeMuseumTransport.h"

bool FakeMuseumTransport::releaseOne()
{
    // A held completion whose resolve reports false is discarded and the next one is tried, so
    // true means a waiting send was actually let go.
    while (!held_.empty()) {
        const Support::Completion<void> next = std::move(held_.front());
        held_.pop_front();
        if (next.resolve())
            return true;
    }
    return false;
}

QCoro::Task<SkinMuseum::MuseumResponse> FakeMuseumTransport::send(SkinMuseum::MuseumRequest request,
                                                                   Support::CancellationToken token)
{
    // A request cancelled before sending is neither recorded nor consumes an outcome.
    token.throwIfCancelled();
    requests.append(request);
    Outcome outcome;
    if (!outcomes_.empty()) {
        outcome = std::move(outcomes_.front());
        outcomes_.pop_front();
    } else if (respond) {
        outcome = respond(request);
    } else {
        SkinMuseum::MuseumResponse notFound;
        notFound.status = 404;
        outcome = notFound;
    }
    if (gated) {
        Support::Completion<void> gate;
        auto waiting = gate.wait(token);
        held_.push_back(std::move(gate));
        co_await std::move(waiting);
    }
    if (outcome.index() == 1)
        std::rethrow_exception(std::get<1>(outcome));
    SkinMuseum::MuseumResponse response = std::get<0>(std::move(outcome));
    response.url = request.url;
    co_return response;
}
