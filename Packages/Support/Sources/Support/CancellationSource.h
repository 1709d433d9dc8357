// The owner's side of cooperative cancellation: hands out tokens and cancels them all at once.
// A source made from a parent token is cancelled with its parent too (a task group under its
// caller, a load under its controller).
//
// Threads: cancel() may be called from any thread; it runs the tokens' callbacks on that thread
// before it returns. Move-only.
#pragma once

#include "Support/CancellationToken.h"

#include <optional>

namespace Support {

class CancellationSource {
public:
    CancellationSource() = default;
    // Cancelled when `parent` is (at once when it already is).
    explicit CancellationSource(const CancellationToken& parent);

    CancellationSource(CancellationSource&&) noexcept = default;
    CancellationSource& operator=(CancellationSource&&) noexcept = default;
    CancellationSource(const CancellationSource&) = delete;
    CancellationSource& operator=(const CancellationSource&) = delete;

    CancellationToken token() const { return CancellationToken(source_.get_token()); }
    bool isCancelled() const noexcept { return source_.stop_requested(); }

    // Idempotent. Runs every registered callback before it returns.
    void cancel() { source_.request_stop(); }

private:
    std::stop_source source_;
    CancellationRegistration parentLink_;
};

} // namespace Support
