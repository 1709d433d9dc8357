// Gapless playback on the manual-render engine: what the output holds across track boundaries,
// lengths that the header misstates, files without audio, and the repair of the schedule after
// repeat and shuffle changes.
#include "PlayerExpectations.h"
#include "PulseTestServer.h"

#include "AudioCore/Import/AudioFile.h"
#include "AudioCore/Import/AudioFileError.h"
#include "AudioCore/Import/LocalTrackLoader.h"
#include "AudioCore/Engine/PlayerNode.h"
#include "AudioCore/Output/ManualRenderOutput.h"

#include <gtest/gtest.h>

#include <QtEndian>

using namespace PlayerTesting;
using AudioCoreTestSupport::TestAudioFormat;

namespace {

const QString unreadable = AudioFileError(AudioFileError::Kind::unreadable).description();

// A FLAC counter file whose stream info declares `declaredFrames` total samples while its frames
// hold `realFrames`: FFmpeg takes the file's length from that declaration. (A WAV data chunk
// that claims more than the file holds is clamped to the file by FFmpeg, so it cannot stand in.)
QByteArray misstatedFlac(qint64 realFrames, qint64 declaredFrames)
{
    TestAudioFormat format;
    format.frames = realFrames;
    QByteArray bytes = AudioCoreTestSupport::flacBytes(format);
    // "fLaC", the block header, then stream info: total samples are the low 36 bits of bytes
    // 21...25 (after rate, channels and sample size).
    auto* info = reinterpret_cast<unsigned char*>(bytes.data());
    info[21] = (info[21] & 0xF0) | ((declaredFrames >> 32) & 0x0F);
    qToBigEndian<quint32>(quint32(declaredFrames & 0xFFFFFFFF), info + 22);
    return bytes;
}

struct GaplessCase {
    const char* id;
    RepeatMode repeat;
    int startRow;
    QList<int> playedRows; // rows of [a (700), b (900)] expected back to back
    bool announcesSecond;
};

TEST(PlayerGapless, TheOutputRunsFromOneTrackIntoTheNext)
{
    const GaplessCase cases[] = {
        {"repeat off", RepeatMode::off, 0, {0, 1}, true},
        {"repeat one", RepeatMode::one, 0, {0, 0}, false},
        {"repeat all on the last row", RepeatMode::all, 1, {1, 0}, true},
    };
    const qint64 frames[] = {700, 900};
    for (const GaplessCase& row : cases) {
        SCOPED_TRACE(row.id);
        PlayerRig rig;
        const QList<Track> tracks{rig.wav("a", frames[0]), rig.wav("b", frames[1])};
        rig.player->enqueue(tracks);
        rig.player->setRepeatMode(row.repeat);
        rig.player->play(row.startRow);
        rig.settle();
        rig.takeEvents();

        const qint64 first = frames[row.playedRows[0]], second = frames[row.playedRows[1]];
        // In two steps, so the track after the second one is preloaded before it ends.
        rig.pump(first + second / 2);
        rig.pump(second - second / 2);
        const std::vector<float> captured = rig.capturedLeft();
        EXPECT_TRUE(holdsCounter(captured, 0, first));
        EXPECT_TRUE(holdsCounter(captured, first, second));
        const QList<PlayerEvent> events = rig.takeEvents();
        EXPECT_EQ(events.contains(changed(tracks[row.playedRows[1]])), row.announcesSecond);
        EXPECT_FALSE(events.contains(state(loading)));
    }
}

TEST(PlayerGapless, TheNextShufflePassFollowsTheLastRow)
{
    PlayerRig rig;
    const QList<Track> tracks{rig.wav("a", 300), rig.wav("b", 400), rig.wav("c", 500)};
    rig.player->enqueue(tracks);
    rig.player->setShuffled(true);
    rig.player->setRepeatMode(RepeatMode::all);
    rig.player->play();
    rig.settle();

    qint64 offset = 0;
    for (int step = 0; step < 3; ++step) {
        // Before the boundary, the row after the last of the pass is already known.
        const PlayQueue& queue = rig.player->queue();
        const int row = *queue.currentIndex();
        const qint64 frames = 300 + 100 * row;
        rig.pump(frames);
        EXPECT_TRUE(holdsCounter(rig.capturedLeft(), offset, frames));
        offset += frames;
    }
    const int firstOfNextPass = *rig.player->queue().currentIndex();
    const qint64 frames = 300 + 100 * firstOfNextPass;
    rig.pump(frames);
    EXPECT_TRUE(holdsCounter(rig.capturedLeft(), offset, frames));
    EXPECT_EQ(rig.player->state(), playing);
}

struct LengthCase {
    const char* id;
    std::function<Track(PlayerRig&)> makeFirst;
    qint64 declaredFrames;
    qint64 realFrames;
};

TEST(PlayerGapless, ARealLengthCorrectsTheSchedule)
{
    const LengthCase cases[] = {
        {"declared length over the data", [](PlayerRig& rig) { return rig.fileTrack("a.flac", misstatedFlac(1000, 1500)); },
         1500, 1000},
        {"declared length under the data",
         [](PlayerRig& rig) { return rig.fileTrack("a.flac", misstatedFlac(1500, 1000)); }, 1000, 1500},
    };
    for (const LengthCase& row : cases) {
        SCOPED_TRACE(row.id);
        PlayerRig rig;
        const Track a = row.makeFirst(rig), b = rig.wav("b", 4410);
        EXPECT_EQ(AudioFile::open(a.source.filePath).length(), row.declaredFrames);
        rig.player->enqueue({a, b});
        rig.player->play();
        rig.settle();

        const qint64 k = 441;
        rig.pump(row.realFrames + k);
        rig.pump(1); // the node tells the time of its last block's start
        EXPECT_EQ(rig.player->queue().currentIndex(), 1);
        const std::vector<float> captured = rig.capturedLeft();
        EXPECT_TRUE(holdsCounter(captured, 0, row.realFrames));
        EXPECT_TRUE(holdsCounter(captured, row.realFrames, k));
        rig.player->updateCurrentTime();
        EXPECT_NEAR(rig.player->currentTime(), double(k) / PlayerRig::rate, 1.0 / PlayerRig::rate);
    }
}

TEST(PlayerGapless, TheOpenFileTakesItsRealLength)
{
    PlayerRig rig;
    const Track a = rig.fileTrack("a.flac", misstatedFlac(1000, 1500)), b = rig.wav("b", 441);
    rig.player->enqueue({a, b});
    rig.player->play();
    rig.settle();
    rig.pump(512);
    // The decode thread runs ahead of the output and reaches the end on its own time; its report
    // is handed over by the next render call.
    EXPECT_TRUE(AudioCoreTests::waitUntil(
        [&] {
            rig.pump(0);
            return rig.player->fileLength() == 1000;
        },
        std::chrono::seconds(10)));
    EXPECT_EQ(rig.player->fileLength(), 1000);

    // A seek beyond the real end ends the track instead of scheduling nothing.
    rig.takeEvents();
    rig.player->seek(1200.0 / PlayerRig::rate);
    rig.settle();
    EXPECT_EQ(rig.takeEvents(), (QList{changed(b), state(loading), state(playing)}));
}

TEST(PlayerEmptyAudio, AFileWithoutFramesFails)
{
    PlayerRig rig;
    const Track empty = rig.wav("empty", 0);
    rig.player->enqueue({empty});
    rig.takeEvents();
    rig.player->play();
    rig.settle();
    EXPECT_EQ(rig.takeEvents(),
              (QList{changed(empty), state(loading), state(stopped), failed(empty, unreadable, 1, false)}));
}

TEST(PlayerEmptyAudio, AnEmptyRowIsSkipped)
{
    PlayerRig rig;
    const Track a = rig.wav("a", 500), empty = rig.wav("empty", 0), c = rig.wav("c", 600);
    rig.player->enqueue({a, empty, c});
    rig.player->play();
    rig.settle();
    rig.takeEvents();
    rig.pump(500);
    EXPECT_EQ(rig.takeEvents(), (QList{changed(empty), state(loading), failed(empty, unreadable, 1, true),
                                       changed(c), state(loading), state(playing)}));
    rig.output->clearCapture();
    rig.pump(600);
    EXPECT_TRUE(holdsCounter(rig.capturedLeft(), 0, 600));
}

TEST(PlayerEmptyAudio, RepeatDoesNotLoopOverEmptyFiles)
{
    {
        SCOPED_TRACE("repeat one");
        PlayerRig rig;
        const Track empty = rig.wav("empty", 0);
        rig.player->enqueue({empty, rig.wav("b", 441)});
        rig.player->setRepeatMode(RepeatMode::one);
        rig.player->play();
        rig.settle();
        EXPECT_EQ(rig.player->state(), stopped);
        EXPECT_TRUE(rig.takeEvents().contains(failed(empty, unreadable, 1, false)));
    }
    {
        SCOPED_TRACE("repeat all over three empty files");
        PlayerRig rig;
        const QList<Track> tracks{rig.wav("e1", 0), rig.wav("e2", 0), rig.wav("e3", 0)};
        rig.player->enqueue(tracks);
        rig.player->setRepeatMode(RepeatMode::all);
        rig.player->play();
        rig.settle();
        EXPECT_EQ(rig.player->state(), stopped);
        QList<PlayerEvent> failures;
        for (const PlayerEvent& event : rig.takeEvents()) {
            if (event.kind == PlayerEvent::Kind::failed)
                failures.append(event);
        }
        EXPECT_EQ(failures, (QList{failed(tracks[0], unreadable, 1, true), failed(tracks[1], unreadable, 2, true),
                                   failed(tracks[2], unreadable, 3, false)}));
    }
}

TEST(PlayerEmptyAudio, AFileThatDecodesToNothingFails)
{
    {
        SCOPED_TRACE("as the current track");
        PlayerRig rig;
        const Track hollow = rig.fileTrack("hollow.flac", misstatedFlac(0, 2000));
        rig.player->enqueue({hollow});
        rig.player->play();
        rig.settle();
        rig.pump(512);
        EXPECT_EQ(rig.player->state(), stopped);
        EXPECT_TRUE(rig.takeEvents().contains(failed(hollow, unreadable, 1, false)));
    }
    {
        SCOPED_TRACE("as the preloaded track");
        PlayerRig rig;
        const Track a = rig.wav("a", 700), hollow = rig.fileTrack("hollow.flac", misstatedFlac(0, 2000)),
                    c = rig.wav("c", 600);
        rig.player->enqueue({a, hollow, c});
        rig.player->play();
        rig.settle();
        ASSERT_EQ(rig.player->scheduler().items().size(), 2);
        rig.takeEvents();
        rig.pump(700 + 512);
        EXPECT_EQ(rig.takeEvents(), (QList{changed(hollow), failed(hollow, unreadable, 1, true), changed(c),
                                           state(loading), state(playing)}));
        rig.output->clearCapture();
        rig.pump(600);
        EXPECT_TRUE(holdsCounter(rig.capturedLeft(), 0, 600));
    }
}

// AAC in MP4 whose middle half of the media data is zeroed: the demuxer still hands out every
// packet by its index, and each damaged one fails to decode.
QByteArray damagedAac()
{
    TestAudioFormat format;
    format.frames = 6 * 44100;
    format.content = TestAudioFormat::Content::sine;
    QByteArray bytes = AudioCoreTestSupport::aacMp4Bytes(format);
    const qsizetype media = bytes.indexOf("mdat") + 4;
    const qsizetype end = bytes.indexOf("moov") > media ? bytes.indexOf("moov") : bytes.size();
    for (qsizetype at = media + (end - media) / 4; at < media + 3 * (end - media) / 4; ++at)
        bytes[at] = 0;
    return bytes;
}

TEST(PlayerDamagedAudio, ARunOfDamagedPacketsFailsTheTrackAfterWhatWasDecodedHasPlayed)
{
    PlayerRig rig;
    const Track damaged = rig.fileTrack("damaged.m4a", damagedAac()), b = rig.wav("b", 600);
    rig.player->enqueue({damaged, b});
    rig.player->play();
    rig.settle();
    rig.takeEvents();
    rig.pump(3 * 44100);

    const QList<PlayerEvent> events = rig.takeEvents();
    // The failure names the track with the duration it decoded to.
    Track decoded = damaged;
    decoded.duration = rig.player->queue().tracks().first().duration;
    EXPECT_TRUE(events.contains(failed(decoded, unreadable, 1, true)));
    EXPECT_TRUE(events.contains(changed(b)));
    // The first quarter of the file, decoded before the damage, played.
    const std::vector<float> captured = rig.capturedLeft();
    ASSERT_GE(captured.size(), size_t(44100));
    float loudest = 0;
    for (size_t frame = 4410; frame < 44100; ++frame)
        loudest = std::max(loudest, std::abs(captured[frame]));
    EXPECT_GT(loudest, 0.3f);
}

// A FLAC cut in half: its stream info counts two seconds, its frames hold one. What was read
// plays, then the track fails like one with a read error, and its duration is what played.
TEST(PlayerDamagedAudio, AFileCutShortOfItsStatedLengthFailsAfterWhatItHoldsHasPlayed)
{
    TestAudioFormat format;
    format.frames = 2 * 44100;
    format.content = TestAudioFormat::Content::sine;
    const QByteArray whole = AudioCoreTestSupport::flacBytes(format);
    PlayerRig rig;
    Track cut = rig.fileTrack("cut.flac", whole.first(whole.size() / 2));
    const Track b = rig.wav("b", 600);
    ASSERT_EQ(AudioFile::open(cut.source.filePath).length(), 2 * 44100);
    rig.player->enqueue({cut, b});
    rig.player->play();
    rig.settle();
    rig.takeEvents();
    rig.pump(3 * 44100 / 2);

    const double played = rig.player->queue().tracks().first().duration;
    cut.duration = played;
    const QList<PlayerEvent> events = rig.takeEvents();
    EXPECT_TRUE(events.contains(failed(cut, unreadable, 1, true)));
    EXPECT_TRUE(events.contains(changed(b)));
    EXPECT_GT(played, 0.8);
    EXPECT_LT(played, 1.05);
}

// Two MP3s joined end to end: the first one's header states the length of one. The whole file
// plays, the position runs past the stated length, and the duration becomes what played.
TEST(PlayerGapless, AJoinedFileTakesTheLengthItPlays)
{
    if (!AudioCoreTestSupport::canWriteMp3())
        GTEST_SKIP() << "no MP3 encoder";
    TestAudioFormat format;
    format.frames = 44100;
    format.content = TestAudioFormat::Content::sine;
    const QByteArray part = AudioCoreTestSupport::mp3Bytes(format);
    PlayerRig rig;
    const Track stated = rig.fileTrack("joined.mp3", part + part);
    Track joined = LocalTrackLoader::loadTrack(stated.source.filePath);
    ASSERT_LT(joined.duration, 1.2);
    rig.player->enqueue({joined});
    rig.player->play();
    rig.settle();
    rig.pump(3 * 44100 / 2);
    rig.pump(1);
    rig.player->updateCurrentTime();
    EXPECT_NEAR(rig.player->currentTime(), 1.5, 0.05);
    EXPECT_TRUE(AudioCoreTests::waitUntil(
        [&] {
            rig.pump(0);
            return rig.player->queue().tracks().first().duration > 1.9;
        },
        std::chrono::seconds(10)));
    EXPECT_LT(rig.player->queue().tracks().first().duration, 2.2);
    EXPECT_EQ(rig.player->queue().currentIndex(), 0);
}

TEST(PlayerGapless, RepeatChangesRepairTheSchedule)
{
    PlayerRig rig;
    const Track a = rig.wav("a", 441), b = rig.wav("b", 44100);
    rig.player->enqueue({a, b});
    rig.player->play(1);
    rig.settle();
    ASSERT_EQ(rig.player->scheduler().items().size(), 1);
    const ScheduledItem current = rig.player->scheduler().items()[0];

    rig.player->setRepeatMode(RepeatMode::all); // decision: schedule
    rig.settle();
    ASSERT_EQ(rig.player->scheduler().items().size(), 2);
    EXPECT_TRUE(sameSegment(rig.player->scheduler().items()[0], current));
    EXPECT_EQ(rig.player->scheduler().items()[1].trackID, a.id);

    rig.pump(4410);
    rig.pump(1); // the node tells the time of its last block's start: 4410
    rig.player->setRepeatMode(RepeatMode::off); // decision: reschedule from the position
    rig.settle();
    ASSERT_EQ(rig.player->scheduler().items().size(), 1);
    EXPECT_GT(rig.player->scheduler().generation(), current.token.generation);
    EXPECT_NEAR(rig.player->scheduler().items()[0].seekOffset, 0.1, 1.0 / PlayerRig::rate);
    rig.output->clearCapture();
    rig.pump(100);
    EXPECT_TRUE(holdsCounter(rig.capturedLeft(), 0, 100, 4410));
}

} // namespace
