// The heap bytes a stretch of the program takes: the program defines malloc, calloc, realloc, the
// aligned allocations and free itself, forwarding each to the allocator that comes next (the C
// library's, or a profiler's preloaded one), and while a count runs adds every block's usable
// size when it is handed out and takes it off when it is given back, on any thread. So a count
// reads the heap held now above the heap at its start (blocks freed that were older than the
// count take their size off), and the most it rose to meanwhile.
//
// Under the address and thread sanitizers, whose runtimes own malloc, the program defines none of
// these and no count is available.
#pragma once

#include <cstdint>

namespace HeapCounter {

// False under the sanitizers.
bool available();

// Starts a count at the current heap; one count at a time.
void start();
// Bytes held now above the heap at start(); negative when the heap shrank.
std::int64_t held();
// The most held() has been since start().
std::int64_t peak();
// Ends the count.
void stop();

} // namespace HeapCounter
