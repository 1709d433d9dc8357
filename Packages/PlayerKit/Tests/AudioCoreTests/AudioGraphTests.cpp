// The audio graph over a manual engine and a scripted device layer: processing rate and
// connections, device binding and its log lines, start failures, the analyser tap.
#include "AudioCore/Analyzer/AnalyzerTap.h"
#include "AudioCore/AudioCoreError.h"
#include "AudioCore/AudioGraph.h"
#include "AudioCore/EQ/EQState.h"
#include "AudioCore/Engine/AudioEngine.h"
#include "AudioCore/Engine/EqualizerUnit.h"
#include "AudioCore/Engine/MainMixer.h"
#include "AudioCore/Engine/PlayerNode.h"
#include "AudioCore/Output/ManualRenderOutput.h"
#include "FakeOutputDeviceProvider.h"
#include "Support/ManualClock.h"
#include "TestSupport/LogCapture.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <cmath>

using namespace AudioCore;
using AudioCoreTests::FakeOutputDeviceProvider;

namespace {

class AudioGraphTest : public ::testing::Test {
protected:
    // outputRate 0 gives an output that reports no rate. The EQ state sets a global gain of 2 and
    // gains 1, 2 and 3 for the first bands.
    explicit AudioGraphTest(double outputRate = 0, float volume = 0.8f, float balance = 0)
    {
        auto made = std::make_unique<ManualRenderOutput>(clock, outputRate);
        output = made.get();
        graph = std::make_unique<AudioGraph>(volume, balance, EQState(true, 2, {1, 2, 3}), analyzer, devices,
                                             std::move(made));
    }

    // Counts log lines containing the fragment, so a test can check that a line appears exactly
    // once.
    int linesContaining(const TestSupport::LogCapture& log, const QString& fragment) const
    {
        int count = 0;
        for (const QString& line : log.lines())
            count += line.contains(fragment) ? 1 : 0;
        return count;
    }

    Support::ManualClock clock;
    // Shared with the graph so the tests can check where and at what rate the tap is installed.
    std::shared_ptr<AnalyzerTap> analyzer = std::make_shared<AnalyzerTap>(1024, 32768);
    std::shared_ptr<FakeOutputDeviceProvider> devices = std::make_shared<FakeOutputDeviceProvider>();
    // A raw pointer kept after ownership moves into the graph; it stays valid only while the graph
    // exists.
    ManualRenderOutput* output = nullptr;
    std::unique_ptr<AudioGraph> graph;
};

TEST_F(AudioGraphTest, ConstructionAppliesTheStateAndClampsVolumeAndBalance)
{
    EXPECT_FALSE(graph->processingFormat);
    EXPECT_TRUE(graph->installsAnalyzer);
    // The third band takes the third gain from the list given to the fixture.
    EXPECT_EQ(graph->eq->bands()[2].gain, 3);
    EXPECT_EQ(graph->eq->bands()[9].frequency, 16000);
    EXPECT_EQ(graph->eq->globalGain(), 2);

    AudioGraph loud(1.5f, -3, EQState(), analyzer, devices, std::make_unique<ManualRenderOutput>(clock, 0));
    EXPECT_EQ(loud.volume, 1.0f);
    EXPECT_EQ(loud.balance, -1.0f);
    EXPECT_EQ(loud.engine->mainMixer()->outputVolume(), 1.0f);
    // The clamped values, 1 and -1, reach the mixer's output volume and the player's pan.
    EXPECT_EQ(loud.playerNode->pan(), -1.0f);
}

TEST_F(AudioGraphTest, OutputWithoutRateGivesTheDefaultFormatAndTheTap)
{
    TestSupport::LogCapture log;
    graph->start();
    ASSERT_TRUE(graph->processingFormat);
    // With no rate from the output, processing falls back to 44100 Hz stereo.
    EXPECT_EQ(*graph->processingFormat, (AudioFormat{44100, 2}));
    EXPECT_TRUE(graph->engine->isRunning());
    EXPECT_TRUE(analyzer->isInstalled());
    EXPECT_EQ(analyzer->sampleRate(), 44100);
    EXPECT_TRUE(log.contains("engine starting at processing rate 44100.000000"));
}

TEST_F(AudioGraphTest, StartWhileRunningDoesNothing)
{
    graph->outputDevice = 5;
    graph->start();
    TestSupport::LogCapture log;
    devices->bound = 6;
    // Although the provider now reports device 6 as bound, the running engine makes no new bind
    // and writes no log line.
    graph->start();
    EXPECT_EQ(devices->binds, (std::vector<quint32>{5}));
    EXPECT_TRUE(log.lines().isEmpty());
}

TEST_F(AudioGraphTest, ARateChangeRemakesTheConnectionsAndReinstallsTheTap)
{
    output->setSampleRate(44100);
    graph->start();
    EXPECT_EQ(graph->processingFormat->sampleRate, 44100);
    graph->engine->stop();
    output->setSampleRate(48000);
    TestSupport::LogCapture log;
    graph->start();
    // Once stopped, the next start reconnects at the output's new rate and reinstalls the tap at
    // that rate.
    EXPECT_EQ(graph->processingFormat->sampleRate, 48000);
    EXPECT_EQ(analyzer->sampleRate(), 48000);
    EXPECT_TRUE(log.contains("engine starting at processing rate 48000.000000"));
    // The engine renders at the new rate: a 48000-frame buffer lasts one second of host time.
    graph->playerNode->play();
    output->pump(1024);
    // Consecutive 512-frame blocks at 48000 Hz differ by 512 / 48000 s, which is 10,666,667 ns
    // after rounding; at 44100 Hz the gap would be 11,609,977 ns.
    EXPECT_EQ(output->blockHostTimes()[1] - output->blockHostTimes()[0], std::llround(512e9 / 48000));

    graph->engine->stop();
    graph->start(); // unchanged rate: the connections stay
    EXPECT_EQ(graph->processingFormat->sampleRate, 48000);
}

TEST_F(AudioGraphTest, BindingLogsEveryStartAndBindsOnlyADifferentDevice)
{
    devices->descriptions[7] = {7, "Speakers", "Virtual", 0, 0.02};
    devices->descriptions[8] = {8, "Headphones", "USB", 48000, 0.01};
    output->setSampleRate(44100);
    graph->outputDevice = 7;
    devices->bound = 7;
    {
        TestSupport::LogCapture log;
        graph->start();
        // Device 7 is already bound, so no bind is made; its nominal rate of 0 produces no
        // mismatch line.
        EXPECT_TRUE(devices->binds.empty());
        EXPECT_EQ(linesContaining(log, "output bound: device 7 Speakers transport Virtual nominal 0.000000 node rate 44100.000000"), 1);
        EXPECT_EQ(linesContaining(log, "differs from the device's nominal"), 0);
    }
    graph->engine->stop();
    graph->outputDevice = 8;
    {
        TestSupport::LogCapture log;
        graph->start();
        // Device 8 differs from the bound one and is bound; its nominal rate of 48000 against the
        // node's 44100 adds the mismatch line.
        EXPECT_EQ(devices->binds, (std::vector<quint32>{8}));
        EXPECT_EQ(linesContaining(log, "output node rate 44100.000000 differs from the device's nominal 48000.000000"), 1);
    }
    graph->engine->stop();
    graph->outputDevice = 9; // no description
    {
        TestSupport::LogCapture log;
        graph->start();
        // A device without a description is logged with "?" for its name and transport.
        EXPECT_EQ(linesContaining(log, "output bound: device 9 ? transport ? nominal 0.000000 node rate 44100.000000"), 1);
    }
}

TEST_F(AudioGraphTest, FailingBindLeavesTheEngineStoppedAndTheFormatAsItWas)
{
    output->setSampleRate(44100);
    graph->start();
    graph->engine->stop();
    output->setSampleRate(48000);
    graph->outputDevice = 3;
    devices->bindFailure = "No such entity";
    try {
        graph->start();
        FAIL() << "start succeeded";
    } catch (const AudioCoreError& error) {
        EXPECT_EQ(error.kind, AudioCoreError::Kind::outputDevice);
        // The provider's failure text is appended to the error description.
        EXPECT_EQ(error.description(), "Could not switch the audio output device: No such entity");
    }
    EXPECT_FALSE(graph->engine->isRunning());
    // The output is now at 48000, yet the format stays at 44100, so the failed bind left the
    // connections as they were.
    EXPECT_EQ(graph->processingFormat->sampleRate, 44100);
}

TEST_F(AudioGraphTest, RefusedEngineStartThrowsAndInstallsNoTap)
{
    output->setStartFailure(QStringLiteral("Connection refused"));
    try {
        graph->start();
        FAIL() << "start succeeded";
    } catch (const AudioCoreError& error) {
        EXPECT_EQ(error.kind, AudioCoreError::Kind::engineStart);
        EXPECT_EQ(error.description(), "Could not start the audio engine: Connection refused");
    }
    EXPECT_FALSE(analyzer->isInstalled());
    // The format set before the refused start stays in place.
    EXPECT_TRUE(graph->processingFormat); // the connections made stay
}

TEST_F(AudioGraphTest, ManualOutputHasNoDeviceAndPostsConfigurationChanges)
{
    int changes = 0;
    QObject::connect(graph->engine.get(), &AudioEngine::configurationChanged, [&] { ++changes; });
    graph->start();
    output->postConfigurationChange();
    // The change arrives through the event loop, so it is counted only after the events are
    // processed.
    QCoreApplication::processEvents();
    EXPECT_EQ(changes, 1);
}

} // namespace
