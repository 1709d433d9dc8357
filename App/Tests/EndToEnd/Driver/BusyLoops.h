// Threads that keep every core busy while a check runs, as a machine busy with other work is: the
// player, its window manager and the display server then get to their events late and in orders an
// idle machine never shows. Bounded by the object's life: the destructor stops and joins them.
#pragma once

#include <atomic>
#include <thread>
#include <vector>

namespace TavlenEndToEnd {

class BusyLoops {
public:
    // `count` threads, each spinning until the object is destroyed.
    explicit BusyLoops(unsigned count);
    ~BusyLoops();
    BusyLoops(const BusyLoops&) = delete;
    BusyLoops& operator=(const BusyLoops&) = delete;

    // Twice the cores the machine reports (two when it reports none).
    static unsigned twiceTheCores();

private:
    std::atomic<bool> stop_{false};
    std::vector<std::thread> threads_;
};

} // namespace TavlenEndToEnd
