// The PulseAudio output and device layer against a real server with null sinks.
#include "AudioCore/AudioCoreError.h"
#include "AudioCore/Engine/AudioEngine.h"
#include "AudioCore/Engine/AudioEngineError.h"
#include "AudioCore/Engine/EqualizerUnit.h"
#include "AudioCore/Engine/MainMixer.h"
#include "AudioCore/Engine/OutputNode.h"
#include "AudioCore/Engine/PcmBuffer.h"
#include "AudioCore/Engine/PlayerNode.h"
#include "AudioCore/Output/PulseOutput.h"
#include "AudioCore/Output/SystemOutputDeviceProvider.h"
#include "PulseTestServer.h"
#include "Support/CancellationSource.h"
#include "Support/CancelledError.h"
#include "TestSupport/RunTask.h"

#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <cmath>

using namespace AudioCore;
using namespace std::chrono_literals;
using AudioCoreTests::PulseTestServer;
using AudioCoreTests::waitUntil;

namespace {

// The next change, or nothing when none arrives within three seconds.
QCoro::Task<std::optional<quint32>> nextChange(Support::Channel<quint32>& changes)
{
    Support::CancellationSource timeout;
    QTimer::singleShot(3000, [&] { timeout.cancel(); });
    try {
        co_return co_await changes.next(timeout.token());
    } catch (const Support::CancelledError&) {
        co_return std::nullopt;
    }
}

class PulseOutputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TAVLEN_REQUIRE_PULSE_SERVER(server);
        // The server's default sink is shared: one test process at a time uses the server.
        lock_ = ::open("/tmp/tavlen-pulse-tests.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(lock_, 0);
        ASSERT_EQ(::flock(lock_, LOCK_EX), 0);
        a = *server.sinkIndex("tavlen_a") + 1;
        b = *server.sinkIndex("tavlen_b") + 1;
    }

    std::unique_ptr<AudioEngine> makeEngine(double rate)
    {
        auto engine = std::make_unique<AudioEngine>(std::make_unique<PulseOutput>(server.address()));
        engine->attach(*engine->playerNode());
        engine->attach(*engine->equalizerUnit());
        engine->connect(*engine->playerNode(), *engine->equalizerUnit(), {rate, 2});
        engine->connect(*engine->equalizerUnit(), *engine->mainMixer(), {rate, 2});
        return engine;
    }

    void TearDown() override
    {
        if (lock_ >= 0)
            ::close(lock_);
    }

    int lock_ = -1;
    PulseTestServer& server = PulseTestServer::shared();
    SystemOutputDeviceProvider devices{PulseTestServer::shared().address()};
    quint32 a = 0;
    quint32 b = 0;
};

TEST_F(PulseOutputTest, DefaultDeviceAndDescriptions)
{
    const auto info = server.pactl({"info"});
    ASSERT_TRUE(info);
    const QString name = info->section(QStringLiteral("Default Sink: "), 1).section('\n', 0, 0).trimmed();
    EXPECT_EQ(devices.defaultOutputDevice(), *server.sinkIndex(name) + 1);
    const auto first = devices.describe(a);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->id, a);
    EXPECT_EQ(first->name, "TavlenA");
    EXPECT_EQ(first->transport, "Virtual");
    // 48000 and 44100 as loaded; the server may have switched an idle sink's rate since.
    EXPECT_EQ(first->nominalSampleRate, server.sinkRate("tavlen_a"));
    EXPECT_GE(first->latencySeconds, 0);
    const auto second = devices.describe(b);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->name, "TavlenB");
    EXPECT_EQ(second->nominalSampleRate, server.sinkRate("tavlen_b"));
    EXPECT_FALSE(devices.describe(99999));
    EXPECT_FALSE(devices.describe(0));
}

TEST_F(PulseOutputTest, ChangeStreamYieldsOnlyNewDefaultSinks)
{
    const int listenersBefore = devices.listenerCount();
    {
        auto changes = devices.defaultOutputDeviceChanges();
        EXPECT_EQ(devices.listenerCount(), listenersBefore + 1);
        // Two quick switches before the consumer reads: one element, the newest.
        ASSERT_TRUE(server.pactl({"set-default-sink", "tavlen_b"}));
        ASSERT_TRUE(server.pactl({"set-default-sink", "tavlen_a"}));
        ASSERT_TRUE(server.pactl({"set-default-sink", "tavlen_b"}));
        // Round trips on the provider's connection let the events' own queries finish first.
        for (int round = 0; round < 3; ++round)
            devices.defaultOutputDevice();
        const auto first = TestSupport::runTask(nextChange(changes));
        ASSERT_TRUE(first);
        EXPECT_EQ(*first, b);

        // While the consumer waits: a new default source yields nothing, the next sink does.
        QTimer::singleShot(0, [&] {
            server.pactl({"set-default-source", "tavlen_b.monitor"});
            server.pactl({"set-default-source", "tavlen_a.monitor"});
            server.pactl({"set-default-sink", "tavlen_a"});
        });
        const auto second = TestSupport::runTask(nextChange(changes));
        ASSERT_TRUE(second);
        EXPECT_EQ(*second, a);
    }
    EXPECT_EQ(devices.listenerCount(), listenersBefore); // dropping the consumer unsubscribes
}

TEST_F(PulseOutputTest, BindingChoosesAndMovesTheSink)
{
    auto engine = makeEngine(48000);
    OutputNode& output = engine->outputNode();
    devices.bind(b, output); // stopped: the next start plays there
    EXPECT_EQ(devices.boundDevice(output), b);
    EXPECT_EQ(output.outputFormat(0).sampleRate, server.sinkRate("tavlen_b"));
    engine->start();
    EXPECT_EQ(server.sinkOfFirstInput(), b - 1);
    EXPECT_EQ(devices.boundDevice(output), b);

    devices.bind(a, output); // running: the stream moves
    EXPECT_TRUE(waitUntil([&] { return server.sinkOfFirstInput() == a - 1; }, 3s));
    EXPECT_EQ(devices.boundDevice(output), a);

    try {
        devices.bind(99999, output);
        FAIL() << "bound an unknown device";
    } catch (const AudioCoreError& error) {
        EXPECT_EQ(error.kind, AudioCoreError::Kind::outputDevice);
        EXPECT_TRUE(error.description().startsWith("Could not switch the audio output device: "));
        EXPECT_GT(error.description().size(), QStringLiteral("Could not switch the audio output device: ").size());
    }
    EXPECT_TRUE(engine->isRunning());
    engine->stop();
    EXPECT_THROW(devices.bind(99999, output), AudioCoreError);
}

TEST_F(PulseOutputTest, ABufferPlaysBackWithSteadyHostTimes)
{
    auto made = std::make_unique<PulseOutput>(server.address());
    const PulseOutput* output = made.get();
    AudioEngine engine(std::move(made));
    engine.attach(*engine.playerNode());
    engine.attach(*engine.equalizerUnit());
    engine.connect(*engine.playerNode(), *engine.equalizerUnit(), {48000, 2});
    devices.bind(a, engine.outputNode());
    engine.start();
    auto buffer = PcmBuffer::make({48000, 2}, 24000);
    for (quint32 frame = 0; frame < 24000; ++frame)
        buffer->channelData(0)[frame] = buffer->channelData(1)[frame] = 0.1f * float(std::sin(frame / 10.0));
    buffer->setFrameLength(24000);
    std::atomic<bool> played{false};
    engine.playerNode()->scheduleBuffer(buffer, std::nullopt, CompletionType::dataPlayedBack, [&] { played = true; });
    engine.playerNode()->play();
    std::vector<AudioTime> times;
    // Half a second of audio; the bound leaves room for a loaded machine (no timing is checked).
    waitUntil(
        [&] {
            if (const auto time = engine.playerNode()->lastRenderTime(); time && (times.empty() || !(times.back() == *time)))
                times.push_back(*time);
            return played.load();
        },
        10s);
    ASSERT_TRUE(played.load());
    ASSERT_GE(times.size(), 3u);
    const bool steady = output->underrunCount() == 0; // the mapping steps only after an underrun
    for (size_t index = 1; index < times.size(); ++index) {
        const qint64 frames = times[index].sampleTime - times[index - 1].sampleTime;
        const qint64 host = times[index].hostTime - times[index - 1].hostTime;
        ASSERT_GT(frames, 0);
        ASSERT_GE(host, 0);
        if (steady) {
            EXPECT_LT(std::abs(double(host) - double(frames) * 1e9 / 48000), 1e6) << index;
        }
    }
    EXPECT_GT(engine.outputNode().presentationLatency(), 0);
}

TEST_F(PulseOutputTest, LosingTheSinkPostsOneConfigurationChange)
{
    const auto module = server.pactl({"load-module", "module-null-sink", "sink_name=tavlen_c"});
    ASSERT_TRUE(module);
    const quint32 c = *server.sinkIndex("tavlen_c") + 1;
    auto engine = makeEngine(44100);
    int changes = 0;
    QObject::connect(engine.get(), &AudioEngine::configurationChanged, [&] { ++changes; });
    devices.bind(c, engine->outputNode());
    engine->start();
    ASSERT_TRUE(server.pactl({"unload-module", module->trimmed()}));
    EXPECT_TRUE(waitUntil([&] { return changes > 0; }, 3s));
    waitUntil([] { return false; }, 200ms);
    EXPECT_EQ(changes, 1);
}

TEST(PulseOutputAbsentTest, StartWithoutAServerFailsWithTheCause)
{
    AudioEngine engine(std::make_unique<PulseOutput>("unix:/nonexistent/tavlen/native"));
    engine.attach(*engine.playerNode());
    engine.attach(*engine.equalizerUnit());
    engine.connect(*engine.playerNode(), *engine.equalizerUnit(), {44100, 2});
    EXPECT_EQ(engine.outputNode().outputFormat(0).sampleRate, 0);
    try {
        engine.start();
        FAIL() << "started without a server";
    } catch (const AudioEngineError& error) {
        EXPECT_FALSE(error.description().isEmpty());
    }
    EXPECT_FALSE(engine.isRunning());
}

} // namespace
