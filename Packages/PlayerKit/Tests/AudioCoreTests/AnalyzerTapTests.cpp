// The sample ring, the read cursor and the tap, with a fake engine point that calls the tap
// block from a thread of its own.
#include "AudioCore/Analyzer/AnalyzerTap.h"
#include "AudioCore/Analyzer/SpectrumColumnMap.h"
#include "AudioCore/Analyzer/VisSampleRing.h"
#include "AudioCoreTestSupport/FakeTapPoint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <thread>

using namespace AudioCore;
using AudioCoreTestSupport::FakeTapPoint;

namespace {

// Builds `count` floats valued first, first + 1, and so on, so a copied range can be checked
// against the indices it should hold; for example, counting(14, 3) is {14, 15, 16}.
QList<float> counting(qint64 first, qsizetype count)
{
    QList<float> samples(count);
    for (qsizetype i = 0; i < count; ++i)
        samples[i] = float(first + i);
    return samples;
}

// Requested sizes round up to a power of two, with 2 as the smallest, and maxChunk is a quarter of
// the capacity; for example, a request of 1000 gives 1024 and a maxChunk of 256.
TEST(VisSampleRing, CapacityIsAPowerOfTwo)
{
    const std::pair<qsizetype, qsizetype> rows[] = {{1, 2}, {2, 2}, {3, 4}, {1000, 1024}, {32768, 32768}};
    for (const auto& [requested, capacity] : rows) {
        const VisSampleRing ring(requested);
        EXPECT_EQ(ring.capacity(), capacity) << requested;
        EXPECT_EQ(ring.maxChunk(), capacity / 4);
        EXPECT_EQ(ring.writeCount(), 0);
    }
}

// With room for 8, writing 0..19 keeps only 12..19; copy(count, end) returns the `count` samples
// just before index `end`, so (6, 20) yields 14..19 and (3, 17) yields 14..16.
TEST(VisSampleRing, KeepsTheLastCapacitySamples)
{
    VisSampleRing ring(8);
    const QList<float> samples = counting(0, 20);
    ring.write(samples.constData(), samples.size());
    EXPECT_EQ(ring.writeCount(), 20);

    QList<float> copied(6);
    ASSERT_TRUE(ring.copy(6, 20, copied.data()));
    EXPECT_EQ(copied, counting(14, 6));
    ASSERT_TRUE(ring.copy(3, 17, copied.data()));
    EXPECT_EQ(copied.mid(0, 3), counting(14, 3));
}

// After 12 writes into 8 slots, indices 4..11 are held; the rows cover a zero count, a negative
// count, 7 samples (refused although 5..11 are still held), an end smaller than the count, and an
// end past writeCount.
TEST(VisSampleRing, RefusedCopiesLeaveTheDestinationAlone)
{
    VisSampleRing ring(8);
    const QList<float> samples = counting(0, 12);
    ring.write(samples.constData(), samples.size());
    const struct {
        qsizetype count;
        qint64 end;
    } rows[] = {{0, 12}, {-1, 12}, {7, 12}, {6, 5}, {2, 13}};
    for (const auto& row : rows) {
        QList<float> destination(8, -1.0f);
        EXPECT_FALSE(ring.copy(row.count, row.end, destination.data())) << row.count << " " << row.end;
        // A refused copy must not write even part of the destination, so every slot keeps its -1
        // fill.
        EXPECT_EQ(destination, QList<float>(8, -1.0f));
    }
}

// A producer writes chunks of random sizes of a known sequence while the consumer copies at
// random ends; every copy that succeeds must hold exactly the sequence. However the threads are
// scheduled, the producer lets the consumer succeed at least once every 64 chunks (it pauses
// until it has), so copies happen all along the sequence, not only after it.
TEST(VisSampleRingConcurrency, ProducerAndConsumerStress)
{
    constexpr qint64 total = 4'000'000;
    // Values wrap at 2^20, which is well below 2^24, so every value the producer writes is an
    // exact integer in float.
    constexpr qint64 period = 1 << 20; // floats hold these exactly
    VisSampleRing ring(4096);
    std::atomic<bool> done{false};
    // Counted by the consumer and read by the producer, which uses it to pace its writes.
    std::atomic<qint64> successes{0};
    // Set after a wait of 10 s with no success; from then on the producer stops waiting, so the
    // test ends rather than hangs.
    std::atomic<bool> stalled{false};

    std::thread producer([&] {
        std::mt19937 random(1);
        std::uniform_int_distribution<int> size(1, 3000);
        std::vector<float> chunk;
        qint64 chunks = 0;
        for (qint64 written = 0; written < total;) {
            // On every 64th chunk the producer spins until the success count moves past the value
            // it saw, which guarantees copies during the run.
            if (++chunks % 64 == 0) {
                const qint64 seen = successes.load();
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
                while (successes.load() == seen && !stalled) {
                    if (std::chrono::steady_clock::now() > deadline)
                        stalled = true;
                    std::this_thread::yield();
                }
            }
            // Chunks of 1..3000 samples, cut short at the end, so exactly `total` samples are
            // written.
            chunk.resize(size_t(std::min<qint64>(size(random), total - written)));
            for (size_t i = 0; i < chunk.size(); ++i)
                chunk[i] = float((written + qint64(i)) % period);
            ring.write(chunk.data(), qsizetype(chunk.size()));
            written += qint64(chunk.size());
        }
        done = true;
    });

    std::mt19937 random(2);
    std::vector<float> copied(4096);
    qint64 failures = 0;
    while (!done) {
        // Snapshot only: by the time copy runs, the producer may have moved on and overwritten the
        // range. Such refusals are counted as failures, not as test errors.
        const qint64 written = ring.writeCount();
        const qsizetype count = std::uniform_int_distribution<qsizetype>(1, 3072)(random);
        const qint64 end = written - std::uniform_int_distribution<qint64>(0, 2000)(random);
        // Skipped because a range that starts before index 0 does not exist.
        if (end < count)
            continue;
        if (!ring.copy(count, end, copied.data())) {
            ++failures;
            continue;
        }
        ++successes;
        for (qsizetype i = 0; i < count; ++i)
            ASSERT_EQ(copied[size_t(i)], float((end - count + i) % period)) << "end " << end << " at " << i;
    }
    producer.join();
    EXPECT_FALSE(stalled.load()) << "the consumer never succeeded while the producer waited";
    EXPECT_EQ(ring.writeCount(), total);
    // Each chunk is at most 3000 samples, so there are at least 4,000,000 / 3000 = 1333 chunks and
    // 20 pauses, and each pause needs a new success.
    EXPECT_GE(successes.load(), total / 3000 / 64);
    // Saved as a test property for inspection only; no limit is placed on it.
    RecordProperty("failedCopies", int(failures));
}

// Read pacing at 44.1 kHz with a largest delivery of 1024 samples (the window): slack 882,
// behind 1906, a 1/60 s tick advances 735 samples, a lag above 3812 resyncs.
class Cursor : public testing::Test {
protected:
    static constexpr double rate = 44100;
    static constexpr double tick = 1.0 / 60;
    // A window of 1024, and a span of 24576 that caps the widened lag at 24576 - 1024 = 23552.
    VisReadCursor cursor{1024, 24576};
};

TEST_F(Cursor, StartsBehindTheNewestSamples)
{
    // A first burst widens the lag up to the readable span, for good.
    EXPECT_EQ(cursor.next(1000, tick, rate), std::nullopt);
    // The call at 1000 returns nothing (less than 1906 back is available). The jump to 100,000
    // records a 99,000-sample delivery, so the lag grows to the cap: 100,000 - 23552 + 735 =
    // 77,183.
    EXPECT_EQ(cursor.next(100'000, tick, rate), 100'000 - (24576 - 1024) + 735);
    EXPECT_EQ(cursor.largestDelivery(), 99'000);
    cursor.reset();
    // reset clears the position but keeps the widened lag.
    EXPECT_EQ(cursor.largestDelivery(), 99'000);

    VisReadCursor fresh(1024, 24576);
    // With no burst, the start is the target, 1906 back, plus one tick's step: 98,829.
    EXPECT_EQ(fresh.next(100'000, tick, rate), 100'000 - 1906 + 735);
    EXPECT_EQ(fresh.largestDelivery(), 1024);
    EXPECT_EQ(fresh.next(100'735, tick, rate), 100'000 - 1906 + 2 * 735);
}

TEST_F(Cursor, FallingTooFarBehindResyncs)
{
    qint64 w = 100'000;
    // start is 98,829; a zero tick leaves it there while w grows.
    const qint64 start = *cursor.next(w, tick, rate);
    EXPECT_EQ(cursor.next(w += 1024, 0, rate), start); // lag 2195
    EXPECT_EQ(cursor.next(w += 1024, 0, rate), start); // lag 3219
    w += 1024;
    EXPECT_EQ(cursor.next(w, 0, rate), w - 1906); // lag 4243 > 3812
}

TEST_F(Cursor, AStallJumpsToTheNewestSampleOnce)
{
    // writeCount is held at w, so each tick spends 735 of the 1906-sample lag; once a step would
    // pass w, the position lands on w and stays there.
    const qint64 w = 100'000;
    cursor.next(w, tick, rate);
    EXPECT_NE(cursor.next(w, tick, rate), w); // 735 samples' worth
    EXPECT_NE(cursor.next(w, tick, rate), w); // 1470
    EXPECT_EQ(cursor.next(w, tick, rate), w); // 2205 > 2048
    EXPECT_EQ(cursor.next(w, tick, rate), w);
}

TEST_F(Cursor, ResetRestartsFromTarget)
{
    cursor.next(100'000, tick, rate);
    cursor.next(101'024, tick, rate);
    cursor.reset();
    EXPECT_EQ(cursor.position(), std::nullopt);
    EXPECT_EQ(cursor.next(200'000, tick, rate), 200'000 - 1906 + 735);
    cursor.reset();
    EXPECT_EQ(cursor.next(300'000, 0.5, rate), 300'000 - 1906); // target + step would pass the slack
    cursor.reset();
    // A NaN tick, like the negative tick below, adds no step, so the first position is the bare
    // target.
    EXPECT_EQ(cursor.next(400'000, NAN, rate), 400'000 - 1906);
    cursor.reset();
    EXPECT_EQ(cursor.next(500'000, -1, rate), 500'000 - 1906);
}

// Copies the newest `count` samples, ending at writeCount; a refused copy fails the calling test
// through EXPECT_TRUE.
QList<float> lastSamples(const AnalyzerTap& tap, qsizetype count)
{
    QList<float> samples(count);
    EXPECT_TRUE(tap.ring().copy(count, tap.ring().writeCount(), samples.data()));
    return samples;
}

TEST(AnalyzerTap, MixesDownToMono)
{
    auto point = std::make_shared<FakeTapPoint>();
    AnalyzerTap tap(1024, 32768);
    tap.install(point, 0, 44100);

    // One channel of two frames goes into the ring unchanged.
    point->deliver({{0.5f, -1.0f}});
    EXPECT_EQ(lastSamples(tap, 2), (QList<float>{0.5f, -1.0f}));

    point->deliver({{1.0f, 0.2f}, {0.0f, 0.4f}});
    // Two channels are averaged frame by frame: (1 + 0) / 2 = 0.5 and (0.2 + 0.4) / 2 = 0.3.
    EXPECT_EQ(lastSamples(tap, 2), (QList<float>{0.5f, 0.3f}));

    point->deliver({{1, 1}, {0, 3}, {9, 9}, {9, 9}, {9, 9}, {9, 9}});
    // Only the first two of six channels are mixed: (1 + 0) / 2 = 0.5 and (1 + 3) / 2 = 2. The
    // channels of 9s do not count.
    EXPECT_EQ(lastSamples(tap, 2), (QList<float>{0.5f, 2.0f}));

    point->deliver({{NAN, INFINITY, 0.25f, 3e38f}, {0, 0, 0.25f, 3e38f}});
    // NaN and infinity mix to 0, and so does 3e38 + 3e38, whose float sum overflows.
    EXPECT_EQ(lastSamples(tap, 4), (QList<float>{0, 0, 0.25f, 0}));

    point->deliver({});
    point->deliver({{}});
    // Empty deliveries write nothing: 2 + 2 + 2 + 4 = 10.
    EXPECT_EQ(tap.ring().writeCount(), 10);
}

TEST(AnalyzerTap, FramesArePacedAndCached)
{
    auto point = std::make_shared<FakeTapPoint>();
    AnalyzerTap tap(1024, 32768);
    // Before install there is no sample rate and no data, so no frame.
    EXPECT_EQ(tap.frame(1.0 / 60), std::nullopt);
    tap.install(point, 0, 44100);

    point->deliver({QList<float>(1000, 0.25f)});
    // 1000 samples is less than the 1906 the cursor stays behind.
    EXPECT_EQ(tap.frame(1.0 / 60), std::nullopt);
    tap.resetCursor(); // keeps the next delivery from widening the lag

    point->deliver({QList<float>(5000, 0.25f)});
    const std::optional<VisFrame> first = tap.frame(0);
    ASSERT_TRUE(first);
    // writeCount 6000 with a zero tick puts the end at 6000 - 1906 = 4094.
    EXPECT_EQ(first->sampleCount, 6000 - 1906);
    EXPECT_EQ(first->spectrum.size(), 75);
    // Constant input gives a flat scope of 76 points at the input level.
    EXPECT_EQ(first->scope, QList<float>(76, 0.25f));
    // An unchanged end returns the cached frame.
    EXPECT_EQ(tap.frame(0), first);

    tap.resetCursor();
    EXPECT_EQ(tap.frame(0), first); // a new end, the same samples
}

TEST(AnalyzerTap, PrepareKeepsTheAnalyserForAnUnusableRate)
{
    AnalyzerTap tap(1024, 32768);
    EXPECT_EQ(tap.columnMap(), nullptr);
    // A rate of 0 builds no column map and is stored as 0 on a fresh tap.
    tap.prepare(0);
    EXPECT_EQ(tap.columnMap(), nullptr);
    EXPECT_EQ(tap.sampleRate(), 0);

    tap.prepare(48000);
    const SpectrumColumnMap* map = tap.columnMap();
    ASSERT_NE(map, nullptr);
    tap.prepare(0);
    tap.prepare(NAN);
    tap.prepare(48000);
    // Rates of 0 and NaN keep the current analyser, and preparing again at 48000 reuses the same
    // map object.
    EXPECT_EQ(tap.columnMap(), map);
    EXPECT_EQ(tap.sampleRate(), 48000);

    tap.prepare(44100);
    EXPECT_EQ(tap.sampleRate(), 44100);
    // A new usable rate rebuilds the map for that rate.
    EXPECT_EQ(tap.columnMap()->sampleRate, 44100);
}

TEST(AnalyzerTap, InstallAndRemove)
{
    auto point = std::make_shared<FakeTapPoint>();
    {
        AnalyzerTap tap(1024, 32768);
        tap.install(point, 1, 44100);
        EXPECT_TRUE(tap.isInstalled());
        // Install asks the point for 1024-frame blocks and registers a block on the given bus.
        EXPECT_EQ(point->requestedFrames, 1024);
        EXPECT_TRUE(point->blocks.contains(1));

        tap.install(point, 0, 44100);
        // Installing again first removes the earlier tap on bus 1.
        EXPECT_EQ(point->removed, std::vector<int>{1});
        tap.remove();
        EXPECT_FALSE(tap.isInstalled());
        EXPECT_EQ(point->removed, (std::vector<int>{1, 0}));
        tap.remove();
        // A second remove does not call the point again.
        EXPECT_EQ(point->removed.size(), 2u);

        tap.install(point, 0, 44100);
    }
    EXPECT_EQ(point->removed.size(), 3u); // destruction removes the tap

    AnalyzerTap detached(1024, 32768);
    detached.install(point, 0, 44100);
    point->attached = false;
    // With the point reporting itself detached, remove makes no removal call but still marks the
    // tap uninstalled.
    detached.remove();
    EXPECT_EQ(point->removed.size(), 3u);
    EXPECT_FALSE(detached.isInstalled());

    AnalyzerTap orphan(1024, 32768);
    auto shortLived = std::make_shared<FakeTapPoint>();
    orphan.install(shortLived, 0, 44100);
    shortLived.reset();
    // Even after the test releases its shared_ptr to the point, remove leaves the tap uninstalled
    // without touching it.
    orphan.remove();
    EXPECT_FALSE(orphan.isInstalled());
}

} // namespace
