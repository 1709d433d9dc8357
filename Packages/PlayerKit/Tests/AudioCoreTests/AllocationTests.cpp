// The audio-thread and per-tick paths must not allocate: the engine's render function (with the
// tap block it calls) and the analysis of a window. This executable replaces the global
// operator new with one that counts the calls made on the current thread while counting is on:
// the plain and nothrow forms (the aligned forms keep the library's own pair). Outside the
// sanitizer builds it also replaces the C allocator (forwarding to glibc's own functions) to
// count every allocation and free made inside the render function, whatever asks for it.
#include "AudioCore/Analyzer/AnalyzerTap.h"
#include "AudioCore/Analyzer/SpectrumAnalyzer.h"
#include "AudioCore/Analyzer/VisSampleRing.h"
#include "AudioCore/Import/AudioFile.h"
#include "AudioCore/EQ/EQState.h"
#include "AudioCore/Engine/RenderThreadMark.h"
#include "AudioCoreTestSupport/AudioTestFiles.h"
#include "AudioCoreTestSupport/FakeTapPoint.h"
#include "ManualEngine.h"
#include "TestSupport/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// GCC marks sanitizer builds with these macros.
#define TAVLEN_SANITIZED_BUILD 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
// Clang reports them through __has_feature, which is tested in a nested #if so that compilers
// without it never evaluate the call.
#define TAVLEN_SANITIZED_BUILD 1
#endif
#endif

namespace {

// These are per-thread, so only allocations on the thread that started counting are seen; work on
// any other thread goes uncounted.
thread_local bool counting = false;
thread_local int allocations = 0;

// Construction resets the count to zero and turns counting on for this thread; destruction turns
// it off. Nesting two would reset the outer count.
class AllocationCount {
public:
    AllocationCount() { allocations = 0, counting = true; }
    ~AllocationCount() { counting = false; }
    int operator()() const { return allocations; }
};

} // namespace

#ifndef TAVLEN_SANITIZED_BUILD

namespace {
// This is atomic because C-level allocations may come from any thread; it counts only while
// insideRenderFunction is set.
std::atomic<int> renderAllocations{0};
}

extern "C" {
// These are glibc's internal allocator entry points, declared by hand so the replacements below
// can forward to them without calling themselves.
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);

static void noteRenderCall()
{
    // Only the flag is checked, so every C allocation or free on any thread counts while it is
    // set.
    if (AudioCore::insideRenderFunction)
        renderAllocations.fetch_add(1, std::memory_order_relaxed);
}

void* malloc(size_t size)
{
    noteRenderCall();
    return __libc_malloc(size);
}

void* calloc(size_t count, size_t size)
{
    noteRenderCall();
    return __libc_calloc(count, size);
}

void* realloc(void* memory, size_t size)
{
    noteRenderCall();
    return __libc_realloc(memory, size);
}

void* memalign(size_t alignment, size_t size)
{
    noteRenderCall();
    return __libc_memalign(alignment, size);
}

void* aligned_alloc(size_t alignment, size_t size)
{
    noteRenderCall();
    // aligned_alloc forwards to the internal memalign with the same arguments.
    return __libc_memalign(alignment, size);
}

int posix_memalign(void** memory, size_t alignment, size_t size)
{
    noteRenderCall();
    *memory = __libc_memalign(alignment, size);
    // Returns ENOMEM when the allocation fails, leaving *memory null.
    return *memory ? 0 : ENOMEM;
}

void free(void* memory)
{
    // free(nullptr) is not counted, since it releases nothing.
    if (memory)
        noteRenderCall();
    __libc_free(memory);
}
}

#endif

void* operator new(std::size_t size)
{
    // The call is counted here and then allocated through std::malloc. In unsanitized builds that
    // is the replacement above, so a new inside the render function shows in both counters.
    if (counting)
        ++allocations;
    // A zero-byte request takes one byte, so each new returns a distinct non-null pointer; on
    // failure it throws without consulting a new_handler.
    if (void* memory = std::malloc(size ? size : 1))
        return memory;
    throw std::bad_alloc();
}

void* operator new[](std::size_t size)
{
    // The array forms route through the single forms, so each array allocation is counted once.
    return ::operator new(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    if (counting)
        ++allocations;
    // Counts the same as the throwing form, but returns null on failure.
    return std::malloc(size ? size : 1);
}

void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept
{
    return ::operator new(size, tag);
}

void operator delete(void* memory) noexcept
{
    // Deletes are never counted here; the std::free behind them is counted only inside the render
    // function.
    std::free(memory);
}

void operator delete[](void* memory) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory, std::size_t) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, const std::nothrow_t&) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory, const std::nothrow_t&) noexcept
{
    std::free(memory);
}

using namespace AudioCore;

namespace {

TEST(Allocations, CountingSeesAnAllocation)
{
    AllocationCount count;
    auto* value = new int(3);
    delete value;
    // Only the new is counted, since deletes never are.
    EXPECT_EQ(count(), 1);
}

TEST(Allocations, AnalysisAllocatesNothing)
{
    SpectrumAnalyzer analyzer(1024, 44100, 75, 76, 8, -60);
    std::vector<float> samples(1024, 0.25f);
    std::vector<float> spectrum(75);
    std::vector<float> scope(76);
    // This first call is left out of the count, so only steady-state calls are checked.
    analyzer.analyze(samples.data(), spectrum.data(), scope.data());

    AllocationCount count;
    for (int i = 0; i < 10; ++i)
        analyzer.analyze(samples.data(), spectrum.data(), scope.data());
    EXPECT_EQ(count(), 0);
}

TEST(Allocations, TheTapBlockAllocatesNothing)
{
    auto point = std::make_shared<AudioCoreTestSupport::FakeTapPoint>();
    AnalyzerTap tap(1024, 32768);
    tap.install(point, 0, 48000);
    std::vector<float> left(4096, 0.5f);
    std::vector<float> right(4096, -0.5f);
    const float* channels[] = {left.data(), right.data()};

    AllocationCount count;
    // The block is called directly on this thread, where the thread-local count sees it, with
    // blocks of several sizes and then a one-channel call.
    for (int frames : {1024, 4096, 17, 1})
        point->blocks.at(0)(channels, 2, frames);
    point->blocks.at(0)(channels, 1, 512);
    EXPECT_EQ(count(), 0);
    // Every frame reaches the ring, the mono call included: 1024 + 4096 + 17 + 1 + 512 = 5650.
    EXPECT_EQ(tap.ring().writeCount(), 1024 + 4096 + 17 + 1 + 512);
}

TEST(Allocations, TheRenderFunctionAllocatesAndFreesNothing)
{
#ifdef TAVLEN_SANITIZED_BUILD
    GTEST_SKIP() << "the sanitizers bring their own allocator, which cannot be replaced here";
#else
    using AudioCoreTests::ManualEngine;
    TestSupport::TemporaryFolder folder;
    AudioCoreTestSupport::TestAudioFormat format;
    format.frames = 3000;
    const AudioFile file = AudioFile::open(AudioCoreTestSupport::writeWav(folder.path(), "a.wav", format));
    ManualEngine engine(48000); // the file is at 44100: segments are resampled
    AnalyzerTap analyzer(1024, 32768);
    const auto value = [](quint32 frame) { return float(frame % 50) / 100.0f; };
    const auto nothing = [] {};

    // A malloc and free made while the flag is set must add exactly two, which shows the
    // replacements are in use; volatile keeps the pair from being optimized away.
    int before = renderAllocations.load();
    insideRenderFunction = true; // the counter sees C allocations made there
    void* volatile probe = std::malloc(16);
    std::free(probe);
    insideRenderFunction = false;
    ASSERT_EQ(renderAllocations.load() - before, 2);
    before = renderAllocations.load();
    // The schedule and the changes below make the render passes cover resampled file segments,
    // timed and untimed buffers, EQ, volume and pan changes, installing and removing the tap, a
    // long queue, a stop and a timed start.
    engine.node().scheduleSegment(file, 0, 2000, CompletionType::dataConsumed, nothing, [](SegmentLength) {});
    engine.node().scheduleSegment(file, 2000, PlayerNode::toEndOfFile, CompletionType::dataPlayedBack, nothing);
    engine.node().scheduleBuffer(ManualEngine::buffer(700, 48000, value), std::nullopt, CompletionType::dataConsumed, nothing);
    engine.node().scheduleBuffer(ManualEngine::buffer(300, 48000, value), AudioTime::fromSampleTime(6000, 48000),
                                 CompletionType::dataPlayedBack, nothing);
    engine.eq().apply(EQState(true, -3, {3, -3, 6, 0, 0, 2, 4, -6, 12, 1}));
    engine.mixer().setOutputVolume(0.7f);
    engine.node().setPan(-0.3f);
    analyzer.install(engine.engine->mainMixer(), 0, 48000);
    engine.node().play();
    engine.output->pump(2500);
    engine.eq().apply(EQState(true, 0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 12}));
    engine.mixer().setOutputVolume(0.2f);
    engine.node().setPan(0.8f);
    engine.output->pump(4000);
    analyzer.remove();
    engine.output->pump(512);
    for (int index = 0; index < 100; ++index)
        engine.node().scheduleBuffer(ManualEngine::buffer(100, 48000, value), std::nullopt, CompletionType::dataPlayedBack, nothing);
    engine.output->pump(512);
    engine.node().stop();
    engine.output->pump(512);
    engine.node().scheduleBuffer(ManualEngine::buffer(100, 48000, value), std::nullopt, CompletionType::dataConsumed, nothing);
    engine.node().play(AudioTime::fromHostTime(AudioTime::hostTimeOf(engine.clock.now()) + 2'000'000));
    engine.output->pump(1024);
    EXPECT_EQ(renderAllocations.load() - before, 0);
    // The pumps render 2500 + 4000 + 3 × 512 + 1024 = 9060 frames, so more than 9000 captured
    // frames means nearly all of them reached the capture.
    EXPECT_GT(engine.left().size(), 9000u);
#endif
}

} // namespace
