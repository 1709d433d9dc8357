// SQLite's default file-system layer registered again, as the default, under another name, with
// its sleep replaced by a hook: SQLite's busy handler waits between lock attempts through that
// sleep, so a test sees a connection wait for a lock, and can let the lock go right there,
// without any real waiting. Connections opened while it is registered use it. One at a time.
#pragma once

#include <functional>

#include <sqlite3.h>

namespace SkinLibraryTestSupport {

class SleepHookVfs {
public:
    // Registers the layer as the default; `hook` runs on every sleep, on the sleeping thread.
    explicit SleepHookVfs(std::function<void()> hook);
    // Unregisters it: close the connections opened through it first.
    ~SleepHookVfs();

    SleepHookVfs(const SleepHookVfs&) = delete;
    SleepHookVfs& operator=(const SleepHookVfs&) = delete;

    // Sleeps asked for so far.
    int sleeps() const { return sleeps_; }

private:
    static int sleep(sqlite3_vfs* vfs, int microseconds);

    sqlite3_vfs vfs_;
    std::function<void()> hook_;
    int sleeps_ = 0;
};

} // namespace SkinLibraryTestSupport
