// Tuning of the backend's queue watch: how many items one page and one fetch ask for, how long
// a burst of queue events is gathered before one fetch, and how often the queue is fetched
// anyway.
#pragma once

#include <QtGlobal>

#include <chrono>
#include <cstddef>

namespace MusicAssistantKit {

struct MAQueuePolicy {
    qint64 pageSize = 500;
    qint64 cap = 2000;
    std::chrono::nanoseconds refetchDebounce = std::chrono::milliseconds(150);
    std::chrono::nanoseconds poll = std::chrono::seconds(30);

    // 500 items, 2000 items, 0.15 s, 30 s.
    static MAQueuePolicy standard() { return {}; }

    friend bool operator==(const MAQueuePolicy&, const MAQueuePolicy&) = default;
};

size_t qHash(const MAQueuePolicy& policy, size_t seed = 0);

} // namespace MusicAssistantKit
