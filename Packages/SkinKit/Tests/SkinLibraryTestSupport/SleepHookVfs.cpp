// A copy of the default file-system layer whose sleep calls a hook.
#include "SkinLibraryTestSupport/SleepHookVfs.h"

#include <stdexcept>
#include <utility>

namespace SkinLibraryTestSupport {

namespace {

SleepHookVfs* sleepHookCurrent = nullptr;

} // namespace

SleepHookVfs::SleepHookVfs(std::function<void()> hook) : hook_(std::move(hook))
{
    if (sleepHookCurrent)
        throw std::logic_error("one SleepHookVfs at a time");
    const sqlite3_vfs* base = sqlite3_vfs_find(nullptr);
    if (!base)
        throw std::runtime_error("SQLite has no default file-system layer");
    // Everything else, pAppData included, stays the base layer's: its functions read only that.
    vfs_ = *base;
    vfs_.zName = "tavlen-sleep-hook";
    vfs_.xSleep = &SleepHookVfs::sleep;
    vfs_.pNext = nullptr;
    if (sqlite3_vfs_register(&vfs_, 1) != SQLITE_OK)
        throw std::runtime_error("registering the sleep hook failed");
    sleepHookCurrent = this;
}

SleepHookVfs::~SleepHookVfs()
{
    sqlite3_vfs_unregister(&vfs_);
    sleepHookCurrent = nullptr;
}

int SleepHookVfs::sleep(sqlite3_vfs*, int microseconds)
{
    ++sleepHookCurrent->sleeps_;
    sleepHookCurrent->hook_();
    return microseconds;
}

} // namespace SkinLibraryTestSupport
