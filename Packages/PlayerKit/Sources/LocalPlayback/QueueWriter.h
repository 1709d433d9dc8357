// The one thread that writes the queue file: every write of the autosaver — background,
// flush() and saveNow() — goes here in FIFO order, each with its own copies of the store and
// the snapshot, so an older snapshot can never land after a newer one. The thread runs at low
// priority and may outlive its owner: a write already handed over finishes on its copies.
// Failures are logged, never thrown. Handing over and waiting: main thread; the writes: the
// writer thread.
#pragma once

#include "LocalPlayback/QueueSnapshot.h"
#include "LocalPlayback/QueueStore.h"

#include <chrono>
#include <functional>
#include <memory>

namespace LocalPlayback {

class QueueWriter {
public:
    // Writes `snapshot` through `store`; throws Support::UserFacingError on failure.
    using SaveFunction = std::function<void(const QueueStore& store, const QueueSnapshot& snapshot)>;

    explicit QueueWriter(SaveFunction save);
    // Lets the thread finish what it was handed, without waiting for it.
    ~QueueWriter();
    QueueWriter(const QueueWriter&) = delete;
    QueueWriter& operator=(const QueueWriter&) = delete;

    // Queues one write behind those handed over before; returns its ticket.
    quint64 write(QueueStore store, QueueSnapshot snapshot);

    // Blocks until the write of `ticket` (and so every earlier one) has finished, at most
    // `bound`; false when the bound passed first.
    bool waitFor(quint64 ticket, std::chrono::milliseconds bound) const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace LocalPlayback
