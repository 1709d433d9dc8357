/*
 * Runs the inotify watcher. The constructor opens an eventfd and an inotify descriptor, watches
 * the root, and starts a thread that shares State through a shared_ptr. The thread walks below the
 * root, then loops on poll over both descriptors. It feeds event outcomes and poll-interval ticks
 * into a FolderChangeCoalescer and calls the callback with whatever the coalescer releases. stop()
 * clears the enabled flag under its lock and writes the eventfd to wake the poll. It then either
 * joins the thread and closes the descriptors or, when called from the callback, detaches the
 * thread and leaves the closing to it.
 */
#include "FolderBackendKit/InotifyFolderWatcher.h"

#include "FolderBackendKit/FolderBackendLog.h"
#include "FolderBackendKit/FolderChangeCoalescer.h"
#include "FolderBackendKit/FolderWatchSet.h"
#include "Support/SystemClock.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <optional>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace FolderBackendKit {

struct InotifyFolderWatcher::State {
    State(InotifyApi& api, const Support::Clock& clock) : api(api), clock(clock) {}

    // The callback's enabling flag and its own lock; nothing else is guarded by it.
    std::mutex flagLock;
    bool enabled = true;

    // Atomic because isRunning() reads it from any thread; it becomes true only when the
    // constructor gets as far as starting the thread.
    std::atomic<bool> running{false};
    // Set by a stop() made on the watcher's own thread: the thread closes the descriptors.
    bool closeOnExit = false;

    InotifyApi& api;
    const Support::Clock& clock;
    int inotifyFd = -1;
    int wakeFd = -1;
    bool initLimited = false; // inotify_init1 met the instance limit
    std::chrono::nanoseconds latency{0};
    std::chrono::nanoseconds pollInterval{0};
    OnChange onChange;
    std::optional<FolderWatchSet> set;

    bool isEnabled()
    {
        std::lock_guard lock(flagLock);
        return enabled;
    }

    void closeDescriptors()
    {
        if (inotifyFd >= 0)
            api.close(inotifyFd);
        if (wakeFd >= 0)
            ::close(wakeFd);
        inotifyFd = -1;
        wakeFd = -1;
    }
};

InotifyFolderWatcher::InotifyFolderWatcher(const QString& path, std::chrono::nanoseconds latency,
                                           OnChange onChange, std::chrono::nanoseconds pollInterval,
                                           InotifyApi& api, const Support::Clock* clock)
    : state_(std::make_shared<State>(api, clock ? *clock : Support::SystemClock::shared()))
{
    State& s = *state_;
    s.latency = latency;
    // Clamped to at least 1 ms; with a zero or negative interval the loop in run() that steps
    // nextPoll past now would never advance.
    s.pollInterval = std::max(pollInterval, std::chrono::nanoseconds(std::chrono::milliseconds(1)));
    s.onChange = std::move(onChange);
    s.wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (s.wakeFd < 0)
        return;
    int error = 0;
    s.inotifyFd = api.init(error);
    if (s.inotifyFd < 0) {
        // EMFILE and ENFILE mean the instance limit: the watcher still runs, without a
        // FolderWatchSet, on polling alone. Any other error leaves it not running.
        if (error != EMFILE && error != ENFILE) {
            s.closeDescriptors();
            return;
        }
        s.initLimited = true;
    } else {
        // encodeName gives the raw file-system bytes that FolderWatchSet works on.
        s.set.emplace(api, s.inotifyFd, QFile::encodeName(path));
        if (!s.set->watchRoot()) {
            s.closeDescriptors();
            return;
        }
    }
    // Set before the thread starts, so isRunning() is already true when the constructor returns.
    s.running = true;
    thread_ = std::thread(&InotifyFolderWatcher::run, state_);
}

InotifyFolderWatcher::~InotifyFolderWatcher()
{
    stop();
}

std::unique_ptr<FolderWatching> InotifyFolderWatcher::make(const QString& path, OnChange onChange)
{
    return std::make_unique<InotifyFolderWatcher>(path, defaultLatency, std::move(onChange));
}

bool InotifyFolderWatcher::isRunning() const
{
    return state_->running.load();
}

void InotifyFolderWatcher::stop()
{
    // exchange lets only the first call through; later calls from any thread return at once.
    if (stopped_.exchange(true))
        return;
    {
        std::lock_guard lock(state_->flagLock);
        state_->enabled = false;
    }
    state_->running = false;
    if (!thread_.joinable())
        return; // never started: the constructor closed what it opened
    const std::uint64_t one = 1;
    // Writing 1 makes the eventfd readable, which ends the thread's poll at once instead of
    // waiting out its timeout.
    [[maybe_unused]] const ssize_t written = ::write(state_->wakeFd, &one, sizeof one);
    if (thread_.get_id() == std::this_thread::get_id()) {
        // Called from the callback: the thread ends after it and closes the descriptors.
        state_->closeOnExit = true;
        thread_.detach();
        return;
    }
    // The descriptors are closed only after the join, so the thread never polls or reads a closed
    // descriptor.
    thread_.join();
    state_->closeDescriptors();
}

void InotifyFolderWatcher::run(std::shared_ptr<State> state)
{
    State& s = *state;
    ::pthread_setname_np(::pthread_self(), "FolderWatcher");
    using Clock = Support::Clock;
    // With no set (init met the instance limit) there is nothing to walk, and the loop only polls.
    if (s.set)
        s.set->watchBelowRoot();

    FolderChangeCoalescer coalescer(s.latency);
    bool warned = false;
    std::optional<Clock::TimePoint> nextPoll;
    alignas(inotify_event) char buffer[64 * 1024];

    while (s.isEnabled()) {
        Clock::TimePoint now = s.clock.now();
        const bool limited = s.initLimited || (s.set && s.set->limitReached());
        // The warning and the first poll deadline happen once, the first time either limit holds;
        // from then on nextPoll stays set.
        if (limited && !warned) {
            warned = true;
            const int folders = s.set ? s.set->watchesAtLimit() : 0;
            const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(s.pollInterval).count();
            qCWarning(lcFolderBackend,
                      "inotify watch limit reached after %d folders (fs.inotify.max_user_watches); "
                      "rescanning every %d s",
                      folders, int(seconds));
            nextPoll = now + s.pollInterval;
        }

        // The loop sleeps until the earlier of the coalescer's delivery deadline and the next
        // poll; with neither, timeoutMs stays -1 and only an event or the wake-up ends the wait.
        std::optional<Clock::TimePoint> wake = coalescer.deadline();
        if (nextPoll && (!wake || *nextPoll < *wake))
            wake = nextPoll;
        int timeoutMs = -1;
        if (wake) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(*wake - now).count();
            // Rounded up so poll never returns just before the deadline (1.2 ms left gives 2),
            // capped at a day to fit an int, and 0 when the deadline has passed.
            timeoutMs = int(std::clamp<long long>(left, 0, 24 * 3600 * 1000));
        }

        // With no inotify instance inotifyFd is -1, which poll ignores, so only the eventfd and
        // the timeout wake the loop.
        pollfd fds[2] = {{s.inotifyFd, POLLIN, 0}, {s.wakeFd, POLLIN, 0}};
        const int ready = ::poll(fds, 2, timeoutMs);
        if (ready < 0 && errno != EINTR) {
            const int error = errno;
            qCWarning(lcFolderBackend, "folder watcher: poll failed (errno %d, %s)", error, std::strerror(error));
            break;
        }
        if (ready > 0 && fds[1].revents != 0)
            break; // stop() woke us
        // Checked again after waking, so a stop() that cleared the flag during the wait ends the
        // loop here.
        if (!s.isEnabled())
            break;

        if (ready > 0 && (fds[0].revents & POLLIN) && s.set) {
            // The descriptor is non-blocking, so reading until count <= 0 (EAGAIN) drains every
            // queued event before deliveries are decided.
            for (;;) {
                int error = 0;
                const ssize_t count = s.api.read(s.inotifyFd, buffer, sizeof buffer, error);
                if (count <= 0)
                    break;
                const FolderWatchSet::Outcome outcome = s.set->handle(buffer, size_t(count));
                // A buffer holding only forgotten watches is no change; an overflow is noted as
                // `overflowed`, since FolderWatchSet has already rebuilt its watches.
                if (outcome.changed)
                    coalescer.note(outcome.overflowed ? FolderChange::overflowed : FolderChange::changed,
                                   s.clock.now());
            }
        }

        now = s.clock.now();
        // A due poll counts as one change, and the deadline steps forward by whole intervals past
        // now. With a 60 s interval, a 100 s deadline and now at 250 s, the next deadline is 280
        // s, and only one change is noted.
        if (nextPoll && now >= *nextPoll) {
            coalescer.note(FolderChange::changed, now);
            while (*nextPoll <= now)
                *nextPoll += s.pollInterval;
        }
        if (const std::optional<FolderChange> due = coalescer.take(now)) {
            // Checked right before the call, so a stop() made after the last check still prevents
            // this callback.
            if (!s.isEnabled())
                break;
            s.onChange(*due);
        }
    }
    // Set only by a stop() from inside the callback: that stop() detached this thread, so the
    // thread closes the descriptors itself.
    if (s.closeOnExit)
        s.closeDescriptors();
}

} // namespace FolderBackendKit
