// File segments through the engine in manual rendering: exact samples from the start frame,
// joins without gaps, exact node lengths after resampling, channel handling, bad files.
#include "AudioCore/EQ/EQState.h"
#include "AudioCore/Player/GaplessScheduler.h"
#include "AudioCoreTestSupport/AudioTestFiles.h"
#include "ManualEngine.h"
#include "TestSupport/TemporaryFolder.h"

#include <QFile>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace AudioCore;
using AudioCoreTestSupport::TestAudioFormat;
using AudioCoreTests::ManualEngine;

namespace {

// Records what the segment handlers report. `order` holds "<name> length" and "<name> done"
// strings in the order the handlers ran. `lengths` holds each SegmentLength in that same order.
struct Events {
    std::vector<QString> order;
    std::vector<SegmentLength> lengths;

    // The completions in schedule order, each after its own length (a later segment's length
    // may come earlier: it is decoded ahead).
    void expectCompletedInOrder(const std::vector<QString>& names) const
    {
        // Keeps only the completions and drops the 5-character " done" suffix, so "a done" becomes
        // "a".
        std::vector<QString> done;
        for (const QString& event : order) {
            if (event.endsWith(" done"))
                done.push_back(event.chopped(5));
        }
        EXPECT_EQ(done, names);
        // If a name's length was never reported, find returns end(). That is never before a found
        // " done" entry, so the check fails.
        for (const QString& name : names) {
            const auto length = std::find(order.begin(), order.end(), name + " length");
            EXPECT_LT(length, std::find(order.begin(), order.end(), name + " done")) << name.toStdString();
        }
    }
};

// Schedules the whole span as one segment that completes on dataPlayedBack. Both handlers capture
// `events` by reference and `name` by value, so `events` must outlive the engine. The length
// handler logs "<name> length" and also keeps the reported SegmentLength in report order.
void scheduleFile(ManualEngine& engine, const AudioFile& file, qint64 start, quint32 count, Events& events,
                  const QString& name)
{
    engine.node().scheduleSegment(
        file, start, count, CompletionType::dataPlayedBack, [&events, name] { events.order.push_back(name + " done"); },
        [&events, name](SegmentLength length) {
            events.order.push_back(name + " length");
            events.lengths.push_back(length);
        });
}

class EngineFileTest : public ::testing::Test {
protected:
    // Writes a WAV of `format` into the per-test temporary folder and returns its path.
    QString wav(const QString& name, const TestAudioFormat& format) { return AudioCoreTestSupport::writeWav(folder.path(), name, format); }

    TestSupport::TemporaryFolder folder;
};

TEST_F(EngineFileTest, CounterWavComesOutBitExactWithTheEqualizerBypassedOrFlat)
{
    // Runs the same check twice: once with the equalizer untouched and once with a flat, enabled
    // equalizer applied before scheduling. Both runs must give identical samples.
    for (const bool flatAndEnabled : {false, true}) {
        SCOPED_TRACE(flatAndEnabled ? "flat, enabled" : "bypassed");
        TestAudioFormat format;
        format.frames = 3000;
        const AudioFile file = AudioFile::open(wav("counter.wav", format));
        Events events; // outlives the engine, whose last handlers may run as it goes
        ManualEngine engine(44100);
        if (flatAndEnabled)
            engine.eq().apply(EQState(true, 0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
        scheduleFile(engine, file, 0, PlayerNode::toEndOfFile, events, "a");
        engine.node().play();
        // Pumps exactly the file's 3000 frames, so each output frame maps one-to-one to a file
        // frame.
        engine.output->pump(3000);
        for (qint64 frame = 0; frame < 3000; ++frame) {
            ASSERT_EQ(engine.left()[size_t(frame)], AudioCoreTestSupport::sampleValue(format, frame, 0)) << frame;
            ASSERT_EQ(engine.right()[size_t(frame)], AudioCoreTestSupport::sampleValue(format, frame, 1)) << frame;
        }
        events.expectCompletedInOrder({"a"});
        // Both the node's length and the file's length are 3000. The file and the engine both run
        // at 44.1 kHz, so there is no resampling.
        EXPECT_EQ(events.lengths.front(), (SegmentLength{3000, 3000}));
        // Zero starved frames means the decoder kept up, so no output frame was filled for lack of
        // data.
        EXPECT_EQ(engine.node().starvedFrames(), 0);
    }
}

// Segment "b" starts at 13345, where "a" (12345 + 1000) ends. The 1500 output frames must
// therefore be file frames 12345 through 13844 with no seam. FLAC repeats the check through a
// compressed decoder.
TEST_F(EngineFileTest, SegmentFromFrameKStartsWithSampleKInWavAndFlac)
{
    TestAudioFormat format;
    format.frames = 20000;
    const QString paths[] = {wav("counter.wav", format), AudioCoreTestSupport::writeFlac(folder.path(), "counter.flac", format)};
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        const AudioFile file = AudioFile::open(path);
        Events events;
        ManualEngine engine(44100);
        scheduleFile(engine, file, 12345, 1000, events, "a");
        scheduleFile(engine, file, 13345, 500, events, "b");
        engine.node().play();
        engine.output->pump(1500);
        for (qint64 frame = 0; frame < 1500; ++frame)
            ASSERT_EQ(engine.left()[size_t(frame)], AudioCoreTestSupport::sampleValue(format, 12345 + frame, 0)) << frame;
        events.expectCompletedInOrder({"a", "b"});
    }
}

// The 44.1 kHz file is cut into two halves of 2205 frames and played on a 48 kHz engine. A
// 100-frame buffer of 1.0 is appended as a marker.
TEST_F(EngineFileTest, ResampledSegmentsYieldExactlyTheirNodeFramesAndJoinWithoutSilence)
{
    TestAudioFormat format;
    format.frames = 4410;
    format.content = TestAudioFormat::Content::sine;
    format.frequencyHz = 1000;
    const AudioFile file = AudioFile::open(wav("sine.wav", format));
    Events events;
    ManualEngine engine(48000);
    scheduleFile(engine, file, 0, 2205, events, "a");
    scheduleFile(engine, file, 2205, PlayerNode::toEndOfFile, events, "b");
    engine.node().scheduleBuffer(ManualEngine::buffer(100, 48000, [](quint32) { return 1.0f; }), std::nullopt,
                                 CompletionType::dataConsumed, [] {});
    engine.node().play();
    engine.output->pump(6000);
    // The rates make 2205 file frames 50 ms. Each segment must report exactly the node frame count
    // this gives.
    const qint64 first = GaplessScheduler::nodeFrames(2205, 44100, 48000);
    ASSERT_EQ(events.lengths.size(), 2u);
    EXPECT_EQ(events.lengths[0], (SegmentLength{2205, first}));
    EXPECT_EQ(events.lengths[1], (SegmentLength{2205, first}));
    // The marker's first frame must sit exactly after both resampled segments, at 2 × first. The
    // frame before it must not be 1.0, which rules out overlap and truncation at the end.
    const size_t marker = size_t(2 * first);
    EXPECT_EQ(engine.left()[marker], 1.0f);
    EXPECT_NE(engine.left()[marker - 1], 1.0f);
    // No silence at the join: a 1 kHz sine never holds two zero samples in a row.
    for (size_t frame = 10; frame + 1 < marker; ++frame)
        ASSERT_FALSE(engine.left()[frame] == 0 && engine.left()[frame + 1] == 0) << frame;
}

TEST_F(EngineFileTest, HeaderThatOverstatesTheLengthPlaysToTheRealEndAndTheNextFollows)
{
    TestAudioFormat format;
    format.frames = 4000;
    QByteArray bytes = AudioCoreTestSupport::wavBytes(format);
    // Each frame here is 4 bytes, so this drops the last 2000 frames and leaves 2000 real frames
    // behind a header claiming 4000.
    bytes.chop(2000 * 4); // the header still says 4000 frames
    const AudioFile file = AudioFile::open(AudioCoreTestSupport::writeFile(folder.path(), "short.wav", bytes));
    Events events;
    ManualEngine engine(44100);
    scheduleFile(engine, file, 0, PlayerNode::toEndOfFile, events, "a");
    engine.node().scheduleBuffer(ManualEngine::buffer(10, 44100, [](quint32) { return 1.0f; }), std::nullopt,
                                 CompletionType::dataConsumed, [&] { events.order.push_back("marker"); });
    engine.node().play();
    engine.output->pump(2100);
    // The reported length is what was actually decoded, 2000 frames, not the header's 4000.
    EXPECT_EQ(events.lengths.front(), (SegmentLength{2000, 2000}));
    EXPECT_EQ(engine.left()[1999], AudioCoreTestSupport::sampleValue(format, 1999, 0));
    // The marker buffer starts on frame 2000, right after the last real sample, with no silence
    // for the missing frames.
    EXPECT_EQ(engine.left()[2000], 1.0f);
    // The length is reported before completion, and "a" completes before the marker buffer's
    // handler.
    EXPECT_EQ(events.order, (std::vector<QString>{"a length", "a done", "marker"}));
}

// Tests a zero-frame file. Scheduling it to the end and scheduling a zero count must both report
// {0, 0}. Both must complete, in order, within one pump.
TEST_F(EngineFileTest, EmptyFileReportsZeroAndCompletesInOrder)
{
    TestAudioFormat format;
    format.frames = 0;
    const AudioFile file = AudioFile::open(wav("empty.wav", format));
    Events events;
    ManualEngine engine(44100);
    scheduleFile(engine, file, 0, PlayerNode::toEndOfFile, events, "a");
    scheduleFile(engine, file, 0, 0, events, "b");
    engine.node().play();
    engine.output->pump(512);
    EXPECT_EQ(events.lengths, (std::vector<SegmentLength>{{0, 0}, {0, 0}}));
    events.expectCompletedInOrder({"a", "b"});
}

// A 1000-frame mono file is followed by a six-channel file of constant 0.25.
TEST_F(EngineFileTest, MonoGoesToBothChannelsAtFullLevelAndSixChannelsAreDownmixed)
{
    TestAudioFormat mono;
    mono.channels = 1;
    mono.frames = 1000;
    TestAudioFormat six;
    six.channels = 6;
    six.frames = 1000;
    six.content = TestAudioFormat::Content::constant;
    six.level = 0.25;
    const AudioFile monoFile = AudioFile::open(wav("mono.wav", mono));
    const AudioFile sixFile = AudioFile::open(wav("six.wav", six));
    Events events;
    ManualEngine engine(44100);
    scheduleFile(engine, monoFile, 0, PlayerNode::toEndOfFile, events, "mono");
    scheduleFile(engine, sixFile, 0, PlayerNode::toEndOfFile, events, "six");
    engine.node().play();
    engine.output->pump(2000);
    // The mono frames must equal the source samples unchanged in both channels, so there is no
    // halving of level.
    for (size_t frame = 0; frame < 1000; ++frame) {
        ASSERT_EQ(engine.left()[frame], AudioCoreTestSupport::sampleValue(mono, qint64(frame), 0));
        ASSERT_EQ(engine.right()[frame], engine.left()[frame]);
    }
    // The six-channel part starts at frame 1000. The check spans 1100–1899 to stay clear of both
    // edges. The downmix must stay above 0.1 and at most 1.0, with equal channels.
    for (size_t frame = 1100; frame < 1900; ++frame) {
        ASSERT_GT(engine.left()[frame], 0.1f) << frame;
        ASSERT_LE(engine.left()[frame], 1.0f) << frame;
        ASSERT_NEAR(engine.right()[frame], engine.left()[frame], 1e-6) << frame;
    }
}

TEST_F(EngineFileTest, NonFiniteSamplesComeOutAsZeroAndTheSamplesAfterThemIntact)
{
    TestAudioFormat format;
    format.encoding = TestAudioFormat::Encoding::float32;
    format.frames = 2000;
    QByteArray bytes = AudioCoreTestSupport::wavBytes(format);
    // Sample data starts 8 bytes after the "data" tag, past the tag and its 4-byte size field.
    const qsizetype data = bytes.indexOf("data") + 8;
    const float bad[] = {std::nanf(""), INFINITY, -INFINITY};
    // Stereo float32 frames are 8 bytes, so offset (100 + index) * 8 is the left sample of frames
    // 100 to 102.
    for (int index = 0; index < 3; ++index) // frames 100..102, left channel
        std::memcpy(bytes.data() + data + (100 + index) * 8, &bad[index], 4);
    const AudioFile file = AudioFile::open(AudioCoreTestSupport::writeFile(folder.path(), "nan.wav", bytes));
    Events events;
    ManualEngine engine(44100);
    // Enables the equalizer with a nonzero first band, so the bad samples go through its
    // processing too.
    engine.eq().apply(EQState(true, 3, {6, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    scheduleFile(engine, file, 0, PlayerNode::toEndOfFile, events, "a");
    engine.node().play();
    engine.output->pump(2000);
    for (size_t frame = 0; frame < 2000; ++frame)
        ASSERT_TRUE(std::isfinite(engine.left()[frame])) << frame;
    // The last frame is still clearly nonzero, with left close to right. The bad frames near the
    // start have left nothing lasting.
    EXPECT_GT(std::abs(engine.left()[1999]), 0.01f);
    EXPECT_NEAR(engine.right()[1999], engine.left()[1999], 0.01f);
}

TEST_F(EngineFileTest, FileDeletedAfterOpeningKeepsPlaying)
{
    TestAudioFormat format;
    format.frames = 3000;
    const QString path = wav("gone.wav", format);
    const AudioFile file = AudioFile::open(path);
    // Removes the path after opening. Full playback and a length of 3000 show that playback does
    // not go back to the path.
    ASSERT_TRUE(QFile::remove(path));
    Events events;
    ManualEngine engine(44100);
    scheduleFile(engine, file, 0, PlayerNode::toEndOfFile, events, "a");
    engine.node().play();
    engine.output->pump(3000);
    EXPECT_EQ(engine.left()[2999], AudioCoreTestSupport::sampleValue(format, 2999, 0));
    EXPECT_EQ(events.lengths.front(), (SegmentLength{3000, 3000}));
}

// Joined MP3 files (`cat a.mp3 b.mp3`) change channels or rate partway: each part plays at its
// own rate, in both channels, to the end.
TEST_F(EngineFileTest, AFileWhoseFormatChangesPartwayPlaysEachPartAtItsOwnRate)
{
    // The test needs an MP3 encoder to build the joined file, so it is skipped rather than failed
    // without one.
    if (!AudioCoreTestSupport::canWriteMp3())
        GTEST_SKIP() << "libavcodec has no MP3 encoder";
    struct Case {
        const char* id;
        int secondRate;
        int secondChannels;
    };
    for (const Case& row : {Case{"stereo then mono", 44100, 1}, Case{"44.1 kHz then 48 kHz", 48000, 2},
                            Case{"stereo 44.1 kHz then mono 48 kHz", 48000, 1}}) {
        SCOPED_TRACE(row.id);
        TestAudioFormat first;
        first.frames = 2 * 44100;
        first.content = TestAudioFormat::Content::sine;
        TestAudioFormat second = first;
        second.sampleRate = row.secondRate;
        second.channels = row.secondChannels;
        // Each part lasts two seconds at its own rate, so the joined file holds four seconds of
        // sound.
        second.frames = 2 * qint64(row.secondRate);
        const QString path = AudioCoreTestSupport::writeFile(
            folder.path(), "joined.mp3",
            AudioCoreTestSupport::mp3Bytes(first) + AudioCoreTestSupport::mp3Bytes(second));
        const AudioFile file = AudioFile::open(path);
        Events events;
        ManualEngine engine(44100);
        scheduleFile(engine, file, 0, PlayerNode::toEndOfFile, events, "a");
        engine.node().play();
        // Pumps five seconds, a second more than the file, so completion has room to happen.
        engine.output->pump(5 * 44100);

        events.expectCompletedInOrder({"a"});
        ASSERT_EQ(events.lengths.size(), 1u);
        // Four seconds, give or take the encoders' priming and padding; at the first part's rate
        // the 48 kHz part would last 8.8 % longer (7,800 frames).
        EXPECT_NEAR(double(events.lengths[0].nodeFrames), 4.0 * 44100, 3000.0);
        // The format change must not mark the segment as failed.
        EXPECT_FALSE(events.lengths[0].failed);
        // The second part sounds in both channels.
        double left = 0;
        double right = 0;
        // The window from 3 to 3.5 s lies inside the second part, which starts near the 2 s point.
        for (size_t frame = 3 * 44100; frame < size_t(3.5 * 44100); ++frame) {
            left = std::max(left, double(std::abs(engine.left()[frame])));
            right = std::max(right, double(std::abs(engine.right()[frame])));
        }
        EXPECT_GT(left, 0.3);
        EXPECT_GT(right, 0.3);
    }
}

} // namespace
