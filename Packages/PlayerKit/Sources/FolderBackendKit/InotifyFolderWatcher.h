// The music folder's watcher over inotify, watched recursively by FolderWatchSet and delivered
// by FolderChangeCoalescer's latency rule, one callback per delivered batch:
//
//   constructor: descriptors, the root's watch ── thread "FolderWatcher": walk below the root,
//   then poll(inotify, eventfd) with the coalescer's (and the poll interval's) deadline ──
//   stop(): flag off, eventfd written, thread joined, descriptors closed
//
// Only events from the moment the root's watch exists count (changes made before are never
// reported); folders below the root are watched once the thread's walk reaches them.
//
// Failure modes:
// - the root cannot be watched (missing, not a folder, no permission), or no wake-up
//   descriptor: isRunning() false, no thread, no callback, nothing logged;
// - the watch limit (ENOSPC from inotify_add_watch, EMFILE/ENFILE from inotify_init1): the
//   watches made stay, one warning is logged, and from then on a change is also delivered every
//   `pollInterval`, coalesced like events, so periodic rescans find what unwatched folders
//   hide; isRunning() stays true;
// - a queue overflow: the watches are rebuilt and the batch is delivered as `overflowed`.
//
// Threads: construction, isRunning() and stop() from any thread; the callback runs on the
// watcher's thread. The flag that enables the callback has a lock of its own: stop() clears it
// under that lock, so no callback starts after stop() returns; one already running finishes.
#pragma once

#include "FolderBackendKit/FolderWatching.h"
#include "FolderBackendKit/InotifyApi.h"
#include "Support/Clock.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace FolderBackendKit {

class InotifyFolderWatcher final : public FolderWatching {
public:
    static constexpr std::chrono::milliseconds defaultLatency{2000};
    static constexpr std::chrono::seconds defaultPollInterval{60};

    // Watches `path` (a folder) with `latency` between deliveries; `clock` times the latency and
    // the poll interval (the system clock by default).
    InotifyFolderWatcher(const QString& path, std::chrono::nanoseconds latency, OnChange onChange,
                         std::chrono::nanoseconds pollInterval = defaultPollInterval,
                         InotifyApi& api = InotifyApi::system(), const Support::Clock* clock = nullptr);
    ~InotifyFolderWatcher() override;

    InotifyFolderWatcher(const InotifyFolderWatcher&) = delete;
    InotifyFolderWatcher& operator=(const InotifyFolderWatcher&) = delete;

    // A watcher of `path` at the default latency: the backend's default factory.
    static std::unique_ptr<FolderWatching> make(const QString& path, OnChange onChange);

    // FolderWatching
    bool isRunning() const override;
    void stop() override;

private:
    struct State;
    static void run(std::shared_ptr<State> state);

    std::shared_ptr<State> state_;
    std::thread thread_;
    std::atomic<bool> stopped_{false};
};

} // namespace FolderBackendKit
