/*
 * A single writer thread and a shared State hold at most one pending job. write() stores the job
 * under the mutex with a new ticket, replacing any job not yet begun. run() takes the pending job,
 * saves it with the lock released, then records its ticket as finished and wakes every waiter.
 * waitFor() blocks on that counter. The destructor sets closing and waits up to the bound for the
 * thread to report stopped, then joins it or detaches it. The thread holds its own shared_ptr to
 * State, so a detached thread keeps the mutex and queue alive.
 */
#include "LocalPlayback/QueueWriter.h"

#include "Support/Logging.h"
#include "Support/UserFacingError.h"

#include <condition_variable>
#include <mutex>
#include <optional>

#include <sys/resource.h>

Q_DECLARE_LOGGING_CATEGORY(lcQueueAutosaver)

namespace LocalPlayback {

// Shared by the owner and the thread; every field after save is read and written only under mutex.
struct QueueWriter::State {
    struct Job {
        quint64 ticket;
        QueueStore store;
        QueueSnapshot snapshot;
    };

    explicit State(SaveFunction save) : save(std::move(save)) {}

    void run()
    {
        // Linux: a nice value set with PRIO_PROCESS 0 applies to the calling thread only.
        setpriority(PRIO_PROCESS, 0, 10);
        std::unique_lock lock(mutex);
        for (;;) {
            // Wakes on either flag; pending is tested first, so a job handed over before closing
            // is still written before the thread stops.
            changed.wait(lock, [this] { return closing || pending; });
            // The thread stops only once closing is set and nothing is pending.
            if (!pending) {
                stopped = true;
                changed.notify_all();
                return;
            }
            Job job = std::move(*pending);
            pending.reset();
            // The save runs without the lock, so write() can hand over a newer snapshot meanwhile;
            // that snapshot waits in pending and does not block on the disk.
            lock.unlock();
            // A failed save is logged, and its ticket is still marked finished below, so waitFor
            // returns true for a write that failed.
            try {
                save(job.store, job.snapshot);
            } catch (const Support::UserFacingError& error) {
                qCCritical(lcQueueAutosaver).noquote()
                    << QStringLiteral("could not save the queue: %1").arg(error.description());
            } catch (const std::exception& error) {
                qCCritical(lcQueueAutosaver).noquote()
                    << QStringLiteral("could not save the queue: %1")
                           .arg(QString::fromUtf8(error.what()));
            }
            lock.lock();
            // Tickets only grow, and a replaced job's ticket is skipped, so finished >= ticket
            // means that write or a newer one is done. For example, with 1 in flight, 2 pending
            // and then replaced by 3, finishing 3 sets finished to 3, and waitFor(2) returns true.
            finished = job.ticket;
            changed.notify_all();
        }
    }

    const SaveFunction save;
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    std::optional<Job> pending; // the newest write handed over, not yet begun
    // Last ticket handed out; the first write gets 1.
    quint64 issued = 0;
    // Ticket of the last completed save; 0 until one completes.
    quint64 finished = 0;
    bool closing = false;
    bool stopped = false;
};

// A null save function falls back to QueueStore::save. The thread is started by the last
// initializer and captures its own copy of state_, which is already built at that point.
QueueWriter::QueueWriter(SaveFunction save, std::chrono::milliseconds shutdownBound)
    : state_(std::make_shared<State>(save ? std::move(save)
                                          : SaveFunction([](const QueueStore& store,
                                                            const QueueSnapshot& snapshot) {
                                                store.save(snapshot);
                                            }))),
      shutdownBound_(shutdownBound),
      thread_([state = state_] { state->run(); })
{
}

QueueWriter::~QueueWriter()
{
    std::unique_lock lock(state_->mutex);
    state_->closing = true;
    state_->changed.notify_all();
    // Returns false when the bound passes before run() sets stopped.
    const bool stopped = state_->changed.wait_for(lock, shutdownBound_, [this] { return state_->stopped; });
    lock.unlock();
    // The thread has already left its loop, so join only waits for it to return.
    if (stopped) {
        thread_.join();
        return;
    }
    // The thread keeps the state alive through its own reference and ends after its last write.
    qCWarning(lcQueueAutosaver).noquote()
        << QStringLiteral("the queue writer did not finish in time; it goes on in the background");
    thread_.detach();
}

quint64 QueueWriter::write(QueueStore store, QueueSnapshot snapshot)
{
    std::lock_guard lock(state_->mutex);
    // Pre-increment, so the first ticket is 1 and never equals the initial finished value of 0.
    const quint64 ticket = ++state_->issued;
    state_->pending = State::Job{ticket, std::move(store), std::move(snapshot)};
    state_->changed.notify_all();
    return ticket;
}

bool QueueWriter::waitFor(quint64 ticket, std::chrono::milliseconds bound) const
{
    std::unique_lock lock(state_->mutex);
    // Waits until finished reaches the ticket. A ticket that was replaced is satisfied by the
    // newer write's completion.
    return state_->changed.wait_for(lock, bound,
                                    [&] { return state_->finished >= ticket; });
}

} // namespace LocalPlayback
