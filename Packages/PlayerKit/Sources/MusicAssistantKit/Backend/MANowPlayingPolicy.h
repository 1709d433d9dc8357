// Timing of the backend's now-playing watch: poll eagerly until the server's first event
// arrives, relaxed after, and gather bursts of events before one refetch.
#pragma once

#include <chrono>
#include <cstddef>

namespace MusicAssistantKit {

struct MANowPlayingPolicy {
    std::chrono::nanoseconds eagerPoll = std::chrono::seconds(1);
    std::chrono::nanoseconds relaxedPoll = std::chrono::seconds(10);
    std::chrono::nanoseconds refetchDebounce = std::chrono::milliseconds(150);

    // 1 s, 10 s, 0.15 s.
    static MANowPlayingPolicy standard() { return {}; }

    friend bool operator==(const MANowPlayingPolicy&, const MANowPlayingPolicy&) = default;
};

size_t qHash(const MANowPlayingPolicy& policy, size_t seed = 0);

} // namespace MusicAssistantKit
