/*
 * Throws CancelledError for a cancelled token, and wraps cancel callbacks in std::stop_callback
 * objects that a CancellationRegistration owns.
 */
#include "Support/CancellationToken.h"
#include "Support/CancelledError.h"

namespace Support {

void CancellationToken::throwIfCancelled() const
{
    if (isCancelled())
        throw CancelledError();
}

CancellationRegistration CancellationToken::onCancel(std::function<void()> callback) const
{
    // A token that can never stop gets an empty registration; its callback never runs.
    if (!canBeCancelled())
        return {};
    return CancellationRegistration(
        std::make_unique<CancellationRegistration::Callback>(token_, std::move(callback)));
}

} // namespace Support
