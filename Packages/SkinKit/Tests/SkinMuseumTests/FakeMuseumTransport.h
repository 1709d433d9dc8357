// A scripted MuseumTransport for tests: answers each call with the next queued response or error
// (then with `respond`, then 404), records every request, and with `gated` holds each answer
// until the test releases it, first in first out. Lets the caches and the downloader use https
// addresses without TLS.
#pragma once

#include "SkinMuseum/MuseumTransport.h"

#include "Support/Completion.h"

#include <QList>

#include <deque>
#include <exception>
#include <functional>
#include <variant>

class FakeMuseumTransport final : public SkinMuseum::MuseumTransport {
public:
    using Outcome = std::variant<SkinMuseum::MuseumResponse, std::exception_ptr>;

    void enqueue(SkinMuseum::MuseumResponse response) { outcomes_.push_back(std::move(response)); }
    template <typename E>
    void enqueueError(E error)
    {
        outcomes_.push_back(std::make_exception_ptr(std::move(error)));
    }

    // Used once the queue is empty.
    std::function<Outcome(const SkinMuseum::MuseumRequest&)> respond;
    QList<SkinMuseum::MuseumRequest> requests;
    bool gated = false;

    // Lets the oldest held answer go; false when none is held.
    bool releaseOne();
    int heldCount() const { return int(held_.size()); }

    QCoro::Task<SkinMuseum::MuseumResponse> send(SkinMuseum::MuseumRequest request,
                                                 Support::CancellationToken token = {}) override;

private:
    std::deque<Outcome> outcomes_;
    std::deque<Support::Completion<void>> held_;
};
