/*
 * Replaces the C allocation functions with wrappers that pass each request to the allocator found
 * next by dlsym(RTLD_NEXT). While a count runs, the wrappers add or subtract each block's
 * malloc_usable_size in shared atomic totals. The look-up happens on the first allocation. Because
 * dlsym can itself allocate, calls made while the look-up runs are served from a static bootstrap
 * buffer, whose blocks are never freed or counted and are recognised by their address. In
 * sanitizer builds all five HeapCounter functions are stubs, and no allocation function is
 * defined.
 */
#include "HeapCounter.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)

namespace HeapCounter {

bool available()
{
    return false;
}
void start() {}
std::int64_t held()
{
    return 0;
}
std::int64_t peak()
{
    return 0;
}
void stop() {}

} // namespace HeapCounter

#else

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstring>

#include <dlfcn.h>
#include <malloc.h>

namespace {

struct NextAllocator {
    void* (*malloc)(size_t);
    void (*free)(void*);
    void* (*calloc)(size_t, size_t);
    void* (*realloc)(void*, size_t);
    void* (*memalign)(size_t, size_t);
};

NextAllocator nextAllocator;
std::atomic<int> nextState = 0; // 0 not looked up, 1 being looked up, 2 ready

// The next allocator, looked up at the first call; null while the look-up itself allocates (the
// bootstrap buffer serves those calls).
const NextAllocator* next()
{
    if (nextState.load(std::memory_order_acquire) == 2)
        return &nextAllocator;
    int expected = 0;
    // Only the caller whose exchange moves 0 to 1 runs the look-up. A caller finding 1 (another
    // thread, or this one re-entered from dlsym) gets null and falls back to the bootstrap buffer.
    if (!nextState.compare_exchange_strong(expected, 1))
        return expected == 2 ? &nextAllocator : nullptr;
    nextAllocator.malloc = reinterpret_cast<void* (*)(size_t)>(dlsym(RTLD_NEXT, "malloc"));
    nextAllocator.free = reinterpret_cast<void (*)(void*)>(dlsym(RTLD_NEXT, "free"));
    nextAllocator.calloc = reinterpret_cast<void* (*)(size_t, size_t)>(dlsym(RTLD_NEXT, "calloc"));
    nextAllocator.realloc = reinterpret_cast<void* (*)(void*, size_t)>(dlsym(RTLD_NEXT, "realloc"));
    nextAllocator.memalign = reinterpret_cast<void* (*)(size_t, size_t)>(dlsym(RTLD_NEXT, "memalign"));
    // Stored only after all five pointers are set, so a caller passing the acquire load above
    // never sees a half-filled table.
    nextState.store(2, std::memory_order_release);
    return &nextAllocator;
}

// Blocks handed out while the look-up runs: never freed, each after a header holding its size.
constexpr size_t bootstrapHeader = 16;
alignas(64) char bootstrap[64 * 1024];
std::atomic<size_t> bootstrapUsed = 0;

void* bootstrapBlock(size_t size)
{
    // Rounds the size plus its header up to a multiple of 16, so every block stays 16-aligned in
    // the 64-aligned buffer: size 20 gives 20 + 16 + 15 = 51, masked to 48.
    const size_t rounded = (size + bootstrapHeader + 15) & ~size_t(15);
    // The offset is reserved before the bounds check, so once a request overruns the buffer every
    // later request also gets null.
    const size_t at = bootstrapUsed.fetch_add(rounded);
    if (at + rounded > sizeof bootstrap)
        return nullptr;
    std::memcpy(bootstrap + at, &size, sizeof size);
    return bootstrap + at + bootstrapHeader; // zeroed: static storage
}

bool isBootstrap(const void* block)
{
    const char* p = static_cast<const char*>(block);
    return p >= bootstrap && p < bootstrap + sizeof bootstrap;
}

size_t bootstrapSize(const void* block)
{
    size_t size = 0;
    std::memcpy(&size, static_cast<const char*>(block) - bootstrapHeader, sizeof size);
    return size;
}

std::atomic<bool> counting = false;
std::atomic<std::int64_t> heldBytes = 0;
std::atomic<std::int64_t> peakBytes = 0;

void counted(void* block)
{
    if (!block || !counting.load(std::memory_order_relaxed) || isBootstrap(block))
        return;
    // Counts the usable size, which can exceed the size asked for, so that uncounted() can
    // subtract the same figure knowing only the block.
    const auto size = std::int64_t(malloc_usable_size(block));
    const std::int64_t now = heldBytes.fetch_add(size, std::memory_order_relaxed) + size;
    std::int64_t highest = peakBytes.load(std::memory_order_relaxed);
    // On failure compare_exchange_weak reloads highest, so the loop stops as soon as the stored
    // peak is at least now, whichever thread raised it.
    while (now > highest && !peakBytes.compare_exchange_weak(highest, now, std::memory_order_relaxed)) {
    }
}

void uncounted(void* block)
{
    // Blocks handed out before start() are subtracted too, which is how held() can fall below
    // zero.
    if (block && counting.load(std::memory_order_relaxed) && !isBootstrap(block))
        heldBytes.fetch_sub(std::int64_t(malloc_usable_size(block)), std::memory_order_relaxed);
}

void* alignedBlock(size_t alignment, size_t size)
{
    const NextAllocator* allocator = next();
    // The bootstrap buffer aligns to 16 bytes only.
    void* block = allocator ? allocator->memalign(alignment, size)
                            : (alignment <= 16 ? bootstrapBlock(size) : nullptr);
    counted(block);
    return block;
}

} // namespace

extern "C" {

void* malloc(size_t size) noexcept
{
    const NextAllocator* allocator = next();
    void* block = allocator ? allocator->malloc(size) : bootstrapBlock(size);
    counted(block);
    return block;
}

void free(void* block) noexcept
{
    if (!block || isBootstrap(block))
        return;
    uncounted(block);
    next()->free(block);
}

void* calloc(size_t count, size_t size) noexcept
{
    const NextAllocator* allocator = next();
    // The guard keeps count × size from overflowing. No clearing is needed, since the buffer is
    // static and its bytes are never handed out twice.
    if (!allocator)
        return size && count > size_t(-1) / size ? nullptr : bootstrapBlock(count * size);
    void* block = allocator->calloc(count, size);
    counted(block);
    return block;
}

void* realloc(void* block, size_t size) noexcept
{
    const NextAllocator* allocator = next();
    // A bootstrap block is moved into a block from this program's own malloc, so the new block is
    // counted. At most the recorded size is copied, and the old block stays in the buffer.
    if (block && isBootstrap(block)) {
        void* moved = malloc(size);
        if (moved)
            std::memcpy(moved, block, std::min(size, bootstrapSize(block)));
        return moved;
    }
    if (!allocator)
        return bootstrapBlock(size);
    uncounted(block);
    void* resized = allocator->realloc(block, size);
    // A failed realloc leaves the old block as it was.
    counted(resized ? resized : (size ? block : nullptr));
    return resized;
}

void* reallocarray(void* block, size_t count, size_t size) noexcept
{
    if (size && count > size_t(-1) / size) {
        errno = ENOMEM;
        return nullptr;
    }
    return realloc(block, count * size);
}

void* memalign(size_t alignment, size_t size) noexcept
{
    return alignedBlock(alignment, size);
}

void* aligned_alloc(size_t alignment, size_t size) noexcept
{
    return alignedBlock(alignment, size);
}

int posix_memalign(void** result, size_t alignment, size_t size) noexcept
{
    // The alignment must be a power of two no smaller than a pointer: 24 gives 24 & 23 = 16, so
    // EINVAL.
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0)
        return EINVAL;
    void* block = alignedBlock(alignment, size);
    if (!block)
        return ENOMEM;
    *result = block;
    return 0;
}

void* valloc(size_t size) noexcept
{
    return alignedBlock(4096, size);
}

void* pvalloc(size_t size) noexcept
{
    // Rounds the size up to a multiple of 4096: 5000 becomes 8192.
    return alignedBlock(4096, (size + 4095) & ~size_t(4095));
}

} // extern "C"

namespace HeapCounter {

bool available()
{
    return true;
}

void start()
{
    heldBytes.store(0);
    peakBytes.store(0);
    counting.store(true);
}

std::int64_t held()
{
    return heldBytes.load();
}

std::int64_t peak()
{
    return peakBytes.load();
}

void stop()
{
    // held() and peak() keep their last values after this, and blocks freed from now on are no
    // longer subtracted.
    counting.store(false);
}

} // namespace HeapCounter

#endif
