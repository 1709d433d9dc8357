// The legacy clean-up's keychain with scripted answers, or one that never answers until the
// clean-up cancels it (then it fails with G_IO_ERROR_CANCELLED's code, 19, as libsecret does).
#pragma once

#include "System/LegacyKeychain.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>

namespace TavlenTestSupport {

class FakeLegacyKeychain final : public Tavlen::LegacyKeychain {
public:
    static constexpr int cancelledCode = 19;

    Tavlen::LegacyKeychainAnswer searchAnswer = Tavlen::LegacyKeychainAnswer::notFound();
    Tavlen::LegacyKeychainAnswer removeAnswer = Tavlen::LegacyKeychainAnswer::found();
    bool hangs = false;

    std::atomic<int> searches{0};
    std::atomic<int> removals{0};

    // The token of the last call, once a call has started.
    std::optional<Support::CancellationToken> lastToken() const
    {
        std::lock_guard lock(mutex_);
        return token_;
    }

    // LegacyKeychain
    Tavlen::LegacyKeychainAnswer search(const QString&, Support::CancellationToken token) override
    {
        ++searches;
        return answer(searchAnswer, std::move(token));
    }
    Tavlen::LegacyKeychainAnswer remove(const QString&, Support::CancellationToken token) override
    {
        ++removals;
        return answer(removeAnswer, std::move(token));
    }

private:
    Tavlen::LegacyKeychainAnswer answer(Tavlen::LegacyKeychainAnswer scripted, Support::CancellationToken token)
    {
        std::unique_lock lock(mutex_);
        token_ = token;
        if (!hangs)
            return scripted;
        std::condition_variable_any woken;
        std::stop_token stop = token.stopToken();
        woken.wait(lock, stop, [] { return false; });
        return Tavlen::LegacyKeychainAnswer::failed(cancelledCode);
    }

    mutable std::mutex mutex_;
    std::optional<Support::CancellationToken> token_;
};

} // namespace TavlenTestSupport
