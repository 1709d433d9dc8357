// The audio-thread and per-tick paths must not allocate: the tap block (on the engine's render
// thread) and the analysis of a window. This executable replaces the global operator new with
// one that counts the calls made on the current thread while counting is on: the plain and
// nothrow forms (the aligned forms keep the library's own pair). C allocations are not seen;
// FFTW's execution makes none.
#include "AudioCore/Analyzer/AnalyzerTap.h"
#include "AudioCore/Analyzer/SpectrumAnalyzer.h"
#include "AudioCore/Analyzer/VisSampleRing.h"
#include "FakeTapPoint.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

namespace {

thread_local bool counting = false;
thread_local int allocations = 0;

class AllocationCount {
public:
    AllocationCount() { allocations = 0, counting = true; }
    ~AllocationCount() { counting = false; }
    int operator()() const { return allocations; }
};

} // namespace

void* operator new(std::size_t size)
{
    if (counting)
        ++allocations;
    if (void* memory = std::malloc(size ? size : 1))
        return memory;
    throw std::bad_alloc();
}

void* operator new[](std::size_t size)
{
    return ::operator new(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    if (counting)
        ++allocations;
    return std::malloc(size ? size : 1);
}

void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept
{
    return ::operator new(size, tag);
}

void operator delete(void* memory) noexcept
{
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
    EXPECT_EQ(count(), 1);
}

TEST(Allocations, AnalysisAllocatesNothing)
{
    SpectrumAnalyzer analyzer(1024, 44100, 75, 76, 8, -60);
    std::vector<float> samples(1024, 0.25f);
    std::vector<float> spectrum(75);
    std::vector<float> scope(76);
    analyzer.analyze(samples.data(), spectrum.data(), scope.data());

    AllocationCount count;
    for (int i = 0; i < 10; ++i)
        analyzer.analyze(samples.data(), spectrum.data(), scope.data());
    EXPECT_EQ(count(), 0);
}

TEST(Allocations, TheTapBlockAllocatesNothing)
{
    auto point = std::make_shared<AudioCoreTests::FakeTapPoint>();
    AnalyzerTap tap(1024, 32768);
    tap.install(point, 0, 48000);
    std::vector<float> left(4096, 0.5f);
    std::vector<float> right(4096, -0.5f);
    const float* channels[] = {left.data(), right.data()};

    AllocationCount count;
    for (int frames : {1024, 4096, 17, 1})
        point->blocks.at(0)(channels, 2, frames);
    point->blocks.at(0)(channels, 1, 512);
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(tap.ring().writeCount(), 1024 + 4096 + 17 + 1 + 512);
}

} // namespace
