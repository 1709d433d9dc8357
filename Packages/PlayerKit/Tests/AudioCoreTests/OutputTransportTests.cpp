// Transport names of sinks, and the null output under a manual clock.
#include "AudioCore/Engine/AudioEngine.h"
#include "AudioCore/Engine/EqualizerUnit.h"
#include "AudioCore/Engine/MainMixer.h"
#include "AudioCore/Engine/OutputNode.h"
#include "AudioCore/Engine/PlayerNode.h"
#include "AudioCore/Output/NullOutput.h"
#include "AudioCore/Output/OutputTransport.h"
#include "PulseTestServer.h"
#include "Support/ManualClock.h"

#include <gtest/gtest.h>

using namespace AudioCore;
using namespace std::chrono_literals;

namespace {

// The cases show a port or profile naming HDMI on a pci bus, a usb bus with an analog port, and
// pci, platform and isa buses as built-in. Combine and null modules are named from the module
// alone, and an unknown bus is passed through as its own name.
TEST(OutputTransportTest, NamesFollowPortProfileBusAndModule)
{
    struct Case {
        SinkTraits sink;
        const char* expected;
    };
    const Case cases[] = {
        {{"hdmi-output-0", "", "pci", "module-alsa-card", true}, "HDMI"},
        {{"", "output:hdmi-stereo", "pci", "module-alsa-card", true}, "HDMI"},
        {{"DisplayPort-1", "", "pci", "", true}, "DisplayPort"},
        {{"", "a2dp-sink", "bluetooth", "module-bluez5-device", true}, "Bluetooth"},
        {{"analog-output", "", "usb", "", true}, "USB"},
        {{"analog-output-speaker", "", "pci", "", true}, "Built-in"},
        {{"", "", "platform", "", true}, "Built-in"},
        {{"", "", "isa", "", true}, "Built-in"},
        {{"", "", "", "module-combine-sink", false}, "Aggregate"},
        {{"", "", "", "module-null-sink", false}, "Virtual"},
        {{"", "", "firewire", "", true}, "firewire"},
    };
    // Streaming the expected name labels whichever case fails.
    for (const Case& test : cases)
        EXPECT_EQ(outputTransportName(test.sink), test.expected) << test.expected;
}

TEST(NullOutputTest, RendersOneBlockPerBlockPeriodAndKnowsNoRate)
{
    Support::ManualClock clock;
    // The one manual clock is passed to both clock parameters, so only the test decides when time
    // passes.
    auto made = std::make_unique<NullOutput>(clock, clock);
    NullOutput* output = made.get();
    AudioEngine engine(std::move(made));
    // Before anything is connected, the output reports a sample rate of zero.
    EXPECT_EQ(engine.outputNode().outputFormat(0).sampleRate, 0);
    engine.attach(*engine.playerNode());
    engine.attach(*engine.equalizerUnit());
    engine.connect(*engine.playerNode(), *engine.equalizerUnit(), {51200, 2}); // a block lasts 10 ms
    engine.start();
    // Advance only once the output thread sleeps: a sleep it starts after an advance counts
    // from the advanced time.
    const auto renderedAndAsleep = [&](qint64 blocks) {
        // Waits up to two seconds of real time until the block count and a single pending sleep
        // hold together.
        return AudioCoreTests::waitUntil(
            [&] { return output->renderedBlocks() == blocks && clock.pendingSleepCount() == 1; }, 2s);
    };
    // The first block renders at once, at time zero.
    EXPECT_TRUE(renderedAndAsleep(1));
    // 30 ms is three more 10 ms blocks of 512 frames at 51,200 Hz, so four blocks in all.
    clock.advance(30ms);
    EXPECT_TRUE(renderedAndAsleep(4));
    clock.advance(5ms); // not yet the next deadline
    EXPECT_EQ(output->renderedBlocks(), 4);
    const auto time = engine.playerNode()->lastRenderTime();
    ASSERT_TRUE(time);
    // The last block rendered is the fourth, starting at sample 3 × 512 = 1536, at the host time
    // of the 30 ms deadline.
    EXPECT_EQ(time->sampleTime, 3 * 512);
    EXPECT_EQ(time->hostTime, AudioTime::hostTimeOf(Support::ManualClock::TimePoint{} + 30ms));
    engine.stop();
}

} // namespace
