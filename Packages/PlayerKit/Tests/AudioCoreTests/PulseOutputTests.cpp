// The PulseAudio output and device layer against a real server with null sinks.
#include "AudioCore/AudioCoreError.h"
#include "AudioCore/Engine/AudioEngine.h"
#include "AudioCore/Engine/AudioEngineError.h"
#include "AudioCore/Engine/EqualizerUnit.h"
#include "AudioCore/Engine/MainMixer.h"
#include "AudioCore/Engine/OutputNode.h"
#include "AudioCore/Engine/PcmBuffer.h"
#include "AudioCore/Engine/PlayerNode.h"
#include "AudioCore/Engine/RenderSource.h"
#include "AudioCore/Output/PulseConnection.h"
#include "AudioCore/Output/PulseOutput.h"
#include "AudioCore/Output/PulseQueries.h"
#include "AudioCore/Output/PulseSinkRateWatch.h"
#include "AudioCore/Output/SystemOutputDeviceProvider.h"
#include "PulseTestServer.h"
#include "Support/CancellationSource.h"
#include "Support/CancelledError.h"
#include "TestSupport/RunTask.h"

#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <optional>
#include <span>
#include <thread>
#include <vector>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <cmath>
#include <limits>

using namespace AudioCore;
using namespace std::chrono_literals;
using AudioCoreTests::PulseTestServer;
using AudioCoreTests::waitUntil;

namespace {

// The next change, or nothing when none arrives within three seconds.
QCoro::Task<std::optional<quint32>> nextChange(Support::Channel<quint32>& changes)
{
    Support::CancellationSource timeout;
    QTimer timer; // goes with this frame, so it never fires after the answer
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&] { timeout.cancel(); });
    timer.start(3000);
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
    EXPECT_EQ(server.sinkOfOwnInput(), b - 1);
    EXPECT_EQ(devices.boundDevice(output), b);

    devices.bind(a, output); // running: the stream moves
    EXPECT_TRUE(waitUntil([&] { return server.sinkOfOwnInput() == a - 1; }, 3s));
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

TEST_F(PulseOutputTest, ABufferPlaysBack)
{
    AudioEngine engine(std::make_unique<PulseOutput>(server.address()));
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
    for (size_t index = 1; index < times.size(); ++index) {
        ASSERT_GT(times[index].sampleTime, times[index - 1].sampleTime);
        ASSERT_GE(times[index].hostTime, times[index - 1].hostTime);
    }
    EXPECT_GT(engine.outputNode().presentationLatency(), 0);
}

// Renders silence and keeps what the render thread saw at each block, in room made beforehand.
class RecordingSource : public RenderSource {
public:
    struct Block {
        int frames = 0;
        qint64 hostTime = 0;
        qint64 steps = 0;       // the output's host-time steps when the block was rendered
        qint64 renderedAt = 0;  // steady_clock then
    };

    explicit RecordingSource(const PulseOutput& output) : output_(output), blocks_(20000) {}

    void render(float* left, float* right, int frames, qint64 hostTime) noexcept override
    {
        std::fill(left, left + frames, 0.0f);
        std::fill(right, right + frames, 0.0f);
        const size_t index = count_.load(std::memory_order_relaxed);
        if (index == blocks_.size())
            return;
        blocks_[index] = {frames, hostTime, output_.hostTimeSteps(),
                          AudioTime::hostTimeOf(std::chrono::steady_clock::now())};
        count_.store(index + 1, std::memory_order_release);
    }
    bool isIdle() const noexcept override { return idle_.load(); }
    bool waitUntilRenderable(int, std::chrono::nanoseconds) override { return true; }
    void deliverCallbacks() override {}
    void outputConfigurationChanged() override { changes_.fetch_add(1); }
    void setIdle(bool idle) { idle_.store(idle); }

    // Blocks recorded so far (stable once counted).
    std::span<const Block> blocks() const { return {blocks_.data(), count_.load(std::memory_order_acquire)}; }
    int configurationChanges() const { return changes_.load(); }

private:
    const PulseOutput& output_;
    std::vector<Block> blocks_;
    std::atomic<size_t> count_{0};
    std::atomic<int> changes_{0};
    std::atomic<bool> idle_{false};
};

// Whether the server shows our one playback stream corked.
std::optional<bool> pulseStreamCorked(const PulseTestServer& server)
{
    const auto inputs = server.pactl({"list", "sink-inputs"});
    if (!inputs || !inputs->contains(QStringLiteral("Corked:")))
        return std::nullopt;
    return inputs->contains(QStringLiteral("Corked: yes"));
}

// The engine's callback thread asks for the latency while the main thread stops and restarts
// the stream under it.
class PulseOutputConcurrency : public PulseOutputTest {};

TEST_F(PulseOutputConcurrency, TheLatencyIsReadWhileTheStreamStopsAndStarts)
{
    PulseOutput output(server.address());
    RecordingSource source(output);
    std::atomic<bool> done{false};
    std::atomic<bool> sane{true};
    std::thread reader([&] {
        while (!done.load()) {
            const double latency = output.presentationLatency();
            if (!(latency >= 0 && latency < 10))
                sane = false;
        }
    });
    for (int round = 0; round < 10; ++round) {
        output.start(48000, source);
        const size_t before = source.blocks().size();
        EXPECT_TRUE(waitUntil([&] { return source.blocks().size() > before + 2; }, 10s));
        output.stop();
        EXPECT_EQ(output.presentationLatency(), 0);
    }
    done = true;
    reader.join();
    EXPECT_TRUE(sane.load());
}

TEST_F(PulseOutputTest, AnIdleSourceIsCorkedUntilWoken)
{
    PulseOutput output(server.address());
    output.bindDevice(a);
    RecordingSource source(output);
    output.wake(); // nothing to wake before the start
    output.start(48000, source);
    ASSERT_TRUE(waitUntil([&] { return source.blocks().size() > 4; }, 10s));
    EXPECT_EQ(pulseStreamCorked(server), false);
    source.setIdle(true);
    ASSERT_TRUE(waitUntil([&] { return pulseStreamCorked(server) == true; }, 10s));
    const size_t corkedAt = source.blocks().size();
    const qint64 steps = output.hostTimeSteps();

    source.setIdle(false);
    output.wake();
    ASSERT_TRUE(waitUntil([&] { return source.blocks().size() > corkedAt + 4; }, 10s));
    EXPECT_EQ(pulseStreamCorked(server), false);
    // The mapping starts afresh: the stream was not heard while corked.
    EXPECT_GT(source.blocks().back().steps, steps);
    output.stop();
}

TEST_F(PulseOutputTest, APausedEngineCorksAndPlaysAgainWhenAskedTo)
{
    const auto engine = makeEngine(48000);
    devices.bind(a, engine->outputNode());
    engine->start();
    // Nothing plays yet: the stream idles corked.
    ASSERT_TRUE(waitUntil([&] { return pulseStreamCorked(server) == true; }, 10s));
    auto buffer = PcmBuffer::make({48000, 2}, 4800);
    for (quint32 frame = 0; frame < 4800; ++frame)
        buffer->channelData(0)[frame] = buffer->channelData(1)[frame] = 0.1f;
    buffer->setFrameLength(4800);
    std::atomic<bool> played{false};
    engine->playerNode()->scheduleBuffer(buffer, std::nullopt, CompletionType::dataPlayedBack, [&] { played = true; });
    engine->playerNode()->play();
    ASSERT_TRUE(waitUntil([&] { return played.load(); }, 10s));
    EXPECT_EQ(pulseStreamCorked(server), false);
    engine->playerNode()->pause();
    EXPECT_TRUE(waitUntil([&] { return pulseStreamCorked(server) == true; }, 10s));
    engine->stop();
}

TEST_F(PulseOutputTest, HostTimesFollowTheStreamSteadily)
{
    PulseOutput output(server.address());
    output.bindDevice(a);
    RecordingSource source(output);
    output.start(48000, source);
    // The sink takes the stream when it wakes (which may take a while); a timing update then
    // shows it playing and the mapping steps to the stream's own. Half a second more follows it.
    const auto followedFor = [&](size_t wanted) {
        const auto blocks = source.blocks();
        const auto first = std::find_if(blocks.begin(), blocks.end(), [](const auto& block) { return block.steps >= 2; });
        return first != blocks.end() && size_t(blocks.end() - first) >= wanted;
    };
    ASSERT_TRUE(waitUntil([&] { return followedFor(48); }, 10s));
    output.stop();
    const auto blocks = source.blocks();
    EXPECT_EQ(blocks.front().steps, 1); // the provisional mapping of the start
    for (size_t index = 1; index < blocks.size(); ++index) {
        const auto& before = blocks[index - 1];
        const auto& block = blocks[index];
        const qint64 host = block.hostTime - before.hostTime;
        ASSERT_GE(host, 0) << index; // never back, steps included
        if (block.steps == before.steps) {
            EXPECT_LT(std::abs(double(host) - double(before.frames) * 1e9 / 48000), 1e6) << index;
        }
    }
    // Each start and each underrun steps to a provisional mapping, then once to the stream's.
    EXPECT_LE(blocks.back().steps, 2 * (output.underrunCount() + 1));
    // Following the stream, a block's host time is about when it is written (within the stream's
    // buffer), not a second or so behind as the sink's start-up left the provisional mapping. A
    // busy machine only renders blocks late, so the check takes the least late one.
    qint64 leastLate = std::numeric_limits<qint64>::max();
    for (const auto& block : blocks) {
        if (block.steps < 2)
            continue;
        EXPECT_LT(double(block.hostTime - block.renderedAt), 100e6); // never far ahead
        leastLate = std::min(leastLate, block.renderedAt - block.hostTime);
    }
    EXPECT_LT(double(leastLate), 200e6);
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

// A null sink of the test's own, unloaded when the test ends. Loaded at 44100 Hz, it takes
// 48000 Hz (the server's alternate rate) when a 48 kHz stream arrives while nothing plays there.
class TestSink {
public:
    TestSink(PulseTestServer& server, const QString& name) : server_(server)
    {
        if (const auto module = server.pactl({"load-module", "module-null-sink", "sink_name=" + name, "rate=44100"}))
            module_ = module->trimmed();
        if (const auto index = server.sinkIndex(name))
            device_ = *index + 1;
    }
    ~TestSink()
    {
        if (!module_.isEmpty())
            server_.pactl({"unload-module", module_});
    }
    TestSink(const TestSink&) = delete;
    TestSink& operator=(const TestSink&) = delete;

    // Its device id (server index + 1); 0 when it could not be loaded.
    quint32 device() const { return device_; }

private:
    PulseTestServer& server_;
    QString module_;
    quint32 device_ = 0;
};

// A PulseAudio server changes a sink's rate only while no stream plays there uncorked (ours
// never is), so the watch is shown a real change on a sink it watches with nothing of its own
// playing there: another stream's arrival switches the idle sink's rate.
TEST_F(PulseOutputTest, SinkRateWatchReportsEachRateChange)
{
    TestSink sink(server, "tavlen_rate_watch");
    ASSERT_NE(sink.device(), 0u);
    PulseConnection connection(server.address(), "tv-test-watch");
    std::atomic<int> reports{0};
    // Made and dropped with the mainloop locked, as the output does.
    struct LockedWatch {
        PulseConnection& connection;
        std::optional<PulseSinkRateWatch> watch;
        ~LockedWatch()
        {
            PulseConnection::Lock lock(connection);
            watch.reset();
        }
    } locked{connection, std::nullopt};
    {
        PulseConnection::Lock lock(connection);
        locked.watch.emplace(connection, [&] { reports.fetch_add(1); });
        locked.watch->watch(sink.device() - 1);
    }
    // Round trips on the watch's connection: the answers to what happened before are in.
    const auto settle = [&] {
        for (int round = 0; round < 2; ++round)
            PulseQueries::sinkByIndex(connection, sink.device() - 1);
    };
    settle();
    // A change that leaves the rate alone (the volume) reports nothing; the answers come in order, so it is
    // judged before the rate change below.
    ASSERT_TRUE(server.pactl({"set-sink-volume", "tavlen_rate_watch", "50%"}));

    const auto playAt = [&](double rate) {
        auto output = std::make_unique<PulseOutput>(server.address());
        output->bindDevice(sink.device());
        auto source = std::make_unique<RecordingSource>(*output);
        output->start(rate, *source);
        EXPECT_TRUE(waitUntil([&] { return server.sinkRate("tavlen_rate_watch") == rate; }, 5s)) << rate;
        output->stop();
        // The stream's own arrival, before it was ready, is no change of the sink it plays to.
        EXPECT_EQ(source->configurationChanges(), 0);
        // Gone from the sink, which is idle again for the next rate.
        EXPECT_TRUE(waitUntil([&] { return !server.sinkOfOwnInput(); }, 5s));
    };
    playAt(48000);
    EXPECT_TRUE(waitUntil([&] { return reports.load() >= 1; }, 5s));
    settle();
    EXPECT_EQ(reports.load(), 1);
    playAt(44100); // and back: a change from the last rate seen reports again
    EXPECT_TRUE(waitUntil([&] { return reports.load() >= 2; }, 5s));
    settle();
    EXPECT_EQ(reports.load(), 2);
}

TEST_F(PulseOutputTest, OnlyARateChangeOfTheSinkWePlayToIsAConfigurationChange)
{
    TestSink sink(server, "tavlen_rate_move");
    ASSERT_NE(sink.device(), 0u);
    PulseOutput output(server.address());
    RecordingSource source(output);
    // Round trips on the output's own connection: what the server sent before has been handled.
    const auto settle = [&] {
        for (int round = 0; round < 2; ++round)
            output.deviceSampleRate();
    };
    output.bindDevice(a);
    output.start(48000, source);

    // Our move to the idle 44.1 kHz sink switches it to our 48 kHz: no change for us.
    output.bindDevice(sink.device());
    ASSERT_TRUE(waitUntil([&] { return server.sinkOfOwnInput() == sink.device() - 1; }, 5s));
    EXPECT_TRUE(waitUntil([&] { return server.sinkRate("tavlen_rate_move") == 48000; }, 5s));
    ASSERT_TRUE(server.pactl({"set-sink-volume", "tavlen_rate_move", "50%"}));
    settle();
    EXPECT_EQ(source.configurationChanges(), 0);

    // The server moving our stream to a sink at another rate posts once, not once per cause.
    const auto inputs = server.pactl({"list", "short", "sink-inputs"});
    ASSERT_TRUE(inputs);
    const QString input = inputs->section('\t', 0, 0).trimmed();
    ASSERT_TRUE(server.pactl({"move-sink-input", input, "tavlen_b"}));
    EXPECT_TRUE(waitUntil([&] { return source.configurationChanges() >= 1; }, 5s));
    settle();
    EXPECT_EQ(source.configurationChanges(), 1);
    output.stop();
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
