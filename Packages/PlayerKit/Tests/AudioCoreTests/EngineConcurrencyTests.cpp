// Control operations from one thread while another renders: run under the thread sanitizer.
#include "AudioCore/EQ/EQState.h"
#include "ManualEngine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace AudioCore;
using AudioCoreTests::ManualEngine;

namespace {

TEST(EngineConcurrencyTest, ControlCallsWhileAnotherThreadPumps)
{
    std::atomic<int> completed{0};
    std::atomic<qint64> tapped{0};
    // Only this thread touches it, and it is compared after the pumping thread has joined.
    int scheduled = 0;
    {
        ManualEngine engine(44100);
        std::atomic<bool> done{false};
        std::thread pumping([&] {
            while (!done.load())
                engine.output->pump(512);
        });
        for (int round = 0; round < 300; ++round) {
            // Each round queues a 256-frame buffer, alternating the two completion types, then
            // makes one control call chosen by round % 6.
            engine.node().scheduleBuffer(ManualEngine::buffer(256, 44100, [](quint32) { return 0.25f; }), std::nullopt,
                                         round % 2 ? CompletionType::dataConsumed : CompletionType::dataPlayedBack,
                                         [&] { completed.fetch_add(1); }, engine.node().stopCount());
            ++scheduled;
            switch (round % 6) {
            case 0:
                engine.node().play();
                break;
            case 1:
                engine.eq().apply(EQState(round % 4 == 1, float(round % 12), {float(round % 7)}));
                break;
            case 2:
                engine.mixer().setOutputVolume(float(round % 10) / 10);
                engine.node().setPan(float(round % 3) - 1);
                break;
            case 3:
                engine.mixer().installTap(0, 1024, [&](const float* const*, int, qint64 frames) { tapped.fetch_add(frames); });
                break;
            case 4:
                engine.mixer().removeTap(0);
                break;
            case 5:
                // Stops only every other time case 5 comes round, at rounds 5, 17, 29 and so on.
                if (round % 12 == 5)
                    engine.node().stop();
                break;
            }
        }
        // Ends the pump and joins before the engine is destroyed, so rendering never outlives it.
        done = true;
        pumping.join();
    }
    EXPECT_EQ(completed.load(), scheduled);
}

} // namespace
