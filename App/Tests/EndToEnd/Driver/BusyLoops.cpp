/*
 * Spins `count` threads on a shared stop flag until the destructor sets it and joins them.
 */
#include "BusyLoops.h"

namespace TavlenEndToEnd {

BusyLoops::BusyLoops(unsigned count)
{
    threads_.reserve(count);
    for (unsigned i = 0; i < count; ++i)
        threads_.emplace_back([this] {
            while (!stop_.load(std::memory_order_relaxed)) {
            }
        });
}

BusyLoops::~BusyLoops()
{
    stop_.store(true, std::memory_order_relaxed);
    for (std::thread& thread : threads_)
        thread.join();
}

unsigned BusyLoops::twiceTheCores()
{
    const unsigned cores = std::thread::hardware_concurrency();
    // hardware_concurrency() returns 0 when the count is unknown, so 0 cores gives 2 and 8 cores
    // give 16.
    return 2 * (cores ? cores : 1);
}

} // namespace TavlenEndToEnd
