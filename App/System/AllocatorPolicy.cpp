#include "AllocatorPolicy.h"

#include <malloc.h>

namespace Tavlen::AllocatorPolicy {

bool apply()
{
    // Setting either threshold also stops glibc from moving both on its own.
    const bool mmap = mallopt(M_MMAP_THRESHOLD, int(mmapThresholdBytes)) == 1;
    const bool trim = mallopt(M_TRIM_THRESHOLD, int(trimThresholdBytes)) == 1;
    return mmap && trim;
}

void releaseFreeMemory()
{
    if (mallinfo2().fordblks > 2 * trimThresholdBytes)
        malloc_trim(0);
}

} // namespace Tavlen::AllocatorPolicy
