// The one thread that writes the queue file: every write of the autosaver — background,
// flush() and saveNow() — goes here, each with its own copies of the store and the snapshot,
// so an older snapshot can never land after a newer one. At most two snapshots are held: the
// one being written and the newest one handed over since; a snapshot superseded before its
// write began is dropped (the newer one holds everything it held). The thread runs at low
// priority; destruction lets it finish what it was handed and joins it, waiting at most
// `shutdownBound`; past that the thread is left to finish on its own copies. Failures are
// logged, never thrown. Handing over and waiting: main thread; the writes: the writer thread.
#pragma once

#include "LocalPlayback/QueueSnapshot.h"
#include "LocalPlayback/QueueStore.h"

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace LocalPlayback {

class QueueWriter {
public:
    // Writes `snapshot` through `store`; throws Support::UserFacingError on failure.
    using SaveFunction = std::function<void(const QueueStore& store, const QueueSnapshot& snapshot)>;

    explicit QueueWriter(SaveFunction save,
                         std::chrono::milliseconds shutdownBound = std::chrono::seconds(1));
    // Lets the thread finish what it was handed and joins it, at most `shutdownBound`.
    ~QueueWriter();
    QueueWriter(const QueueWriter&) = delete;
    QueueWriter& operator=(const QueueWriter&) = delete;

    // Hands over one write behind the one in flight, replacing a handed-over write that has
    // not begun; returns its ticket.
    quint64 write(QueueStore store, QueueSnapshot snapshot);

    // Blocks until the write of `ticket` (or a newer one that replaced it, and so every
    // earlier one) has finished, at most `bound`; false when the bound passed first.
    bool waitFor(quint64 ticket, std::chrono::milliseconds bound) const;

private:
    struct State;
    std::shared_ptr<State> state_;
    std::chrono::milliseconds shutdownBound_;
    std::thread thread_;
};

} // namespace LocalPlayback
