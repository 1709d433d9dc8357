// Cooperative cancellation. A CancellationSource owns the decision; the CancellationTokens it
// hands out are cheap copies that work checks (isCancelled, throwIfCancelled) or that waits
// register with (onCancel), so a cancelled wait ends at once with CancelledError.
//
// Threads: every member is safe to call from any thread. Built on std::stop_token, whose
// callback rules hold here too (see onCancel).
#pragma once

#include <functional>
#include <memory>
#include <stop_token>

namespace Support {

// Keeps one onCancel callback registered; dropping it unregisters the callback. When the
// callback is running on another thread at that moment, the destructor waits for it to return.
class CancellationRegistration {
public:
    CancellationRegistration() = default;
    CancellationRegistration(CancellationRegistration&&) noexcept = default;
    CancellationRegistration& operator=(CancellationRegistration&&) noexcept = default;
    ~CancellationRegistration() = default;

private:
    friend class CancellationToken;
    using Callback = std::stop_callback<std::function<void()>>;
    explicit CancellationRegistration(std::unique_ptr<Callback> callback)
        : callback_(std::move(callback))
    {
    }
    std::unique_ptr<Callback> callback_;
};

class CancellationToken {
public:
    // A token that is never cancelled.
    CancellationToken() = default;
    explicit CancellationToken(std::stop_token token) : token_(std::move(token)) {}

    bool isCancelled() const noexcept { return token_.stop_requested(); }
    // False for the default token: nothing can ever cancel it, so waits skip registering.
    bool canBeCancelled() const noexcept { return token_.stop_possible(); }

    // Throws CancelledError when cancelled.
    void throwIfCancelled() const;

    // Runs `callback` once when the token is cancelled: at once on this thread when it already
    // is, otherwise on the thread that calls CancellationSource::cancel(), inside that call.
    // The callback must be quick and must not throw; it typically settles a Completion.
    [[nodiscard]] CancellationRegistration onCancel(std::function<void()> callback) const;

    const std::stop_token& stopToken() const noexcept { return token_; }

private:
    std::stop_token token_;
};

} // namespace Support
