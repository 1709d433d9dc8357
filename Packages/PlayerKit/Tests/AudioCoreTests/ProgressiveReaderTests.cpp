// The progressive reader: its read decision table on a scripted source, the stall limit, closing,
// and real FFmpeg opening, decoding and seeking over generated files served while they arrive.
#include "AudioCore/Progressive/ProgressiveAudioReader.h"
#include "AudioCore/Progressive/ProgressiveError.h"
#include "AudioCoreTestSupport/AudioTestFiles.h"
#include "AudioCoreTestSupport/FakeProgressiveByteSource.h"
#include "Support/CancellationSource.h"
#include "Support/CancelledError.h"
#include "Support/ManualClock.h"
#include "TestSupport/RunTask.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace AudioCore;
using namespace AudioCoreTestSupport;
using namespace std::chrono_literals;
using Outcome = ProgressiveWaitOutcome;

namespace {

constexpr qint64 mebibyte = 1024 * 1024;

// 20,000,000 bytes that differ from their neighbours, made once.
QByteArray patternBytes()
{
    // The static local is built on the first call only. QByteArray is implicitly shared, so later
    // calls hand out the one 20 MB buffer without copying it. Each byte is (i * 7) mod 251, so
    // neighbours always differ by 7 modulo 251, and a read shifted by any offset that is not a
    // multiple of 251 fails the comparison in serve.
    static const QByteArray bytes = [] {
        QByteArray pattern(20'000'000, Qt::Uninitialized);
        char* data = pattern.data();
        for (qint64 i = 0; i < pattern.size(); ++i)
            data[i] = char((i * 7) % 251);
        return pattern;
    }();
    return bytes;
}

// A 20,000,000-byte source of which `available` bytes have arrived, and a reader over it.
struct ServeFixture {
    // Members are built in declaration order, so clock exists before reader is given its address.
    // The reader uses this injected clock, which tests advance by hand.
    explicit ServeFixture(qint64 available, ProgressiveReadPolicy policy = {})
        : bytes(patternBytes()),
          source(std::make_shared<FakeProgressiveByteSource>(bytes, "mp3", available)),
          reader(std::make_shared<ProgressiveAudioReader>(source, policy, &clock))
    {
        // Counts the calls the reader makes before it waits. Tests that replace this callback must
        // keep the count themselves.
        reader->setOnWaiting([this] { ++waitingCalls; });
    }

    // Serves [position, position + count) and checks the bytes against the file.
    std::optional<qint64> serve(qint64 position, qint64 count)
    {
        // Only the first *served bytes are compared with the file at position. A nullopt result or
        // 0 (end of file) skips the check.
        std::vector<char> destination(static_cast<size_t>(count));
        const std::optional<qint64> served = reader->serve(position, count, destination.data());
        if (served && *served > 0) {
            EXPECT_EQ(QByteArray(destination.data(), *served), bytes.mid(position, *served));
        }
        return served;
    }

    template <typename Error>
    Error recorded()
    {
        // A missing error, or one of another type, fails the test and then throws logic_error, so
        // a caller never gets back an error that was not recorded.
        const std::exception_ptr error = reader->takeLastError();
        if (!error) {
            ADD_FAILURE() << "no error was recorded";
            throw std::logic_error("no error");
        }
        try {
            std::rethrow_exception(error);
        } catch (const Error& error) {
            return error;
        } catch (...) {
        }
        ADD_FAILURE() << "a different error was recorded";
        throw std::logic_error("wrong error");
    }

    Support::ManualClock clock;
    QByteArray bytes;
    std::shared_ptr<FakeProgressiveByteSource> source;
    std::shared_ptr<ProgressiveAudioReader> reader;
    int waitingCalls = 0;
};

TEST(ProgressiveServe, EndOfFileAndPrefixReads)
{
    ServeFixture fixture(5'000'000);
    fixture.source->completeTransfer();
    // With the transfer complete, a read at or past the 20,000,000-byte end serves 0 instead of
    // failing. A read crossing the end is clipped: 19,999,950 + 100 overruns by 50, so 50 come
    // back.
    EXPECT_EQ(fixture.serve(20'000'000, 100), 0);
    EXPECT_EQ(fixture.serve(25'000'000, 100), 0);
    EXPECT_EQ(fixture.serve(19'999'950, 100), 50);

    ServeFixture partial(5'000'000);
    // Bytes 4,000,000 to 4,999,999 have all arrived, so the read is served from what is there with
    // no wait and no onWaiting call.
    EXPECT_EQ(partial.serve(4'000'000, 1'000'000), 1'000'000);
    EXPECT_EQ(partial.source->waitCount(), 0);
    EXPECT_EQ(partial.waitingCalls, 0);
}

TEST(ProgressiveServe, ReadsJustAheadWaitWithOnWaitingBeforeEveryTurn)
{
    ServeFixture fixture(1'000'000);
    fixture.source->scriptWaits({Outcome::timedOut(), Outcome::available()});
    fixture.reader->setOnWaiting([&] {
        if (++fixture.waitingCalls == 3)
            fixture.source->setAvailableBytes(5'200'000);
    });
    // The request ends at 1,000,000 + 4 MiB − 1 = 5,194,303, the last byte still inside the wait
    // window ahead of the bytes held, so the reader waits instead of fetching. The first scripted
    // wait times out and the second reports progress. The third onWaiting call then raises the
    // available bytes to 5,200,000, which covers the request.
    EXPECT_EQ(fixture.serve(1'000'000 + 4 * mebibyte - 1 - 100'000, 100'000), 100'000);
    EXPECT_EQ(fixture.waitingCalls, 3);
    EXPECT_EQ(fixture.source->fetchCount(), 0);
}

TEST(ProgressiveServe, FarReadsAreFetchedAlignedAndCached)
{
    ServeFixture fixture(1'000'000);
    EXPECT_EQ(fixture.serve(10'000'000, 100), 100);
    // 10,000,000 lies beyond the wait window, so it is fetched as a range widened to a whole 64
    // KiB block: 152 × 65,536 = 9,961,472 up to 153 × 65,536 = 10,027,008.
    EXPECT_EQ(fixture.source->fetchedRanges(),
              (QList<std::pair<qint64, qint64>>{{9'961'472, 10'027'008}}));
    EXPECT_EQ(fixture.reader->sideFetchedBytes(), 65'536);
    // 10,020,000 + 7,000 = 10,027,000 ends before 10,027,008, so the cached block serves it with
    // no second fetch and no wait.
    EXPECT_EQ(fixture.serve(10'020'000, 7000), 7000);
    EXPECT_EQ(fixture.source->fetchCount(), 1);
    EXPECT_EQ(fixture.source->waitCount(), 0);

    // Exactly the wait window ahead is far; the widened fetch stops at the end of the file.
    EXPECT_EQ(fixture.serve(1'000'000 + 4 * mebibyte, 10), 10);
    // Only 10 bytes remain before 20,000,000. The block for 19,999,990 starts at 305 × 65,536 =
    // 19,988,480 and is cut at the end of the file.
    EXPECT_EQ(fixture.serve(19'999'990, 100), 10);
    EXPECT_EQ(fixture.source->fetchedRanges().last(),
              (std::pair<qint64, qint64>{19'988'480, 20'000'000}));
}

TEST(ProgressiveServe, SpentBudgetRefusesEvenCachedRanges)
{
    ServeFixture fixture(1'000'000);
    // An 8 MiB read starting on a block boundary is fetched once and spends the default range
    // budget. After that, even 10,000,000, inside bytes already fetched, is refused rather than
    // served from the cache.
    EXPECT_EQ(fixture.serve(9'961'472, 8 * mebibyte), 8 * mebibyte);
    EXPECT_FALSE(fixture.serve(10'000'000, 100));
    EXPECT_EQ(fixture.recorded<ProgressiveError>(),
              ProgressiveError::notStreamable("range budget spent"));
    EXPECT_EQ(fixture.source->fetchCount(), 1);
}

TEST(ProgressiveServe, ShortFetchIsAReadError)
{
    ServeFixture fixture(1'000'000);
    // The fake returns one byte fewer than asked for. The reader records this as read(-39) and
    // serves nothing.
    fixture.source->setFetchShortfall(1);
    EXPECT_FALSE(fixture.serve(10'000'000, 100));
    EXPECT_EQ(fixture.recorded<ProgressiveError>(), ProgressiveError::read(-39));
}

TEST(ProgressiveServe, FailuresAndCancellationsAreRecordedFirstOneWins)
{
    ServeFixture failed(1'000'000);
    failed.source->scriptWaits({Outcome::failed(std::make_exception_ptr(
        ProgressiveError::open(-5)))});
    // The failed wait records open(-5). The cancelled wait on the second serve does not replace
    // it, because the first recorded error is kept.
    EXPECT_FALSE(failed.serve(1'000'000, 100));
    failed.source->scriptWaits({Outcome::cancelled()});
    EXPECT_FALSE(failed.serve(1'000'000, 100));
    EXPECT_EQ(failed.recorded<ProgressiveError>(), ProgressiveError::open(-5));

    ServeFixture cancelled(1'000'000);
    cancelled.source->cancelWaits();
    EXPECT_FALSE(cancelled.serve(1'000'000, 100));
    cancelled.recorded<Support::CancelledError>();

    ServeFixture interrupted(1'000'000);
    // Interruption refuses even bytes that have already arrived. It holds only while set, so
    // clearing it lets the same read succeed.
    interrupted.reader->setInterrupted(true);
    EXPECT_FALSE(interrupted.serve(0, 100));
    interrupted.recorded<Support::CancelledError>();
    interrupted.reader->setInterrupted(false);
    EXPECT_EQ(interrupted.serve(0, 100), 100);
}

TEST(ProgressiveServe, StalledTransferFailsAfterTheTimeoutOnTheInjectedClock)
{
    ServeFixture fixture(1'000'000);
    // A hundred timed-out waits is more than the stall limit allows. Each onWaiting call advances
    // the manual clock by 10 s.
    fixture.source->scriptWaits(QList<Outcome>(100, Outcome::timedOut()));
    fixture.reader->setOnWaiting([&] {
        ++fixture.waitingCalls;
        fixture.clock.advance(10s);
        if (fixture.waitingCalls == 2) // growth restarts the count
            fixture.source->setAvailableBytes(1'000'001);
    });
    // There are five onWaiting calls in all. The one-byte growth on the second call restarts the
    // stall count, so the failure comes three 10 s advances later.
    EXPECT_FALSE(fixture.serve(1'000'000, 100'000));
    const ProgressiveError error = fixture.recorded<ProgressiveError>();
    EXPECT_EQ(error, ProgressiveError::read(-40));
    EXPECT_EQ(error.description(), "This audio file could not be read.");
    EXPECT_EQ(fixture.waitingCalls, 5);
}

TEST(ProgressiveServe, CloseInterruptsForGoodAndClosesTheSourceOnce)
{
    ServeFixture fixture(1'000'000);
    // The second close does not close the source again. The source is closed on a thread named
    // tv-prog-close, so the test waits for that close.
    fixture.reader->close();
    fixture.reader->close();
    ASSERT_TRUE(fixture.source->waitForCloses(1));
    EXPECT_EQ(fixture.source->closeCount(), 1);
    EXPECT_EQ(fixture.source->closeThreadName(), "tv-prog-close");
    // Unlike setInterrupted(true), close is permanent: clearing the interruption afterwards still
    // leaves serve failing with CancelledError.
    fixture.reader->setInterrupted(false);
    EXPECT_FALSE(fixture.serve(0, 100));
    fixture.recorded<Support::CancelledError>();
}

TEST(ProgressiveReader, TypeHintsIgnoreCase)
{
    // Extensions are matched regardless of case. M4A and m4b both give mov, Wave gives wav and aif
    // gives aiff, while an unknown one such as ogg gives an empty hint.
    EXPECT_EQ(ProgressiveAudioReader::typeHint("MP3"), "mp3");
    EXPECT_EQ(ProgressiveAudioReader::typeHint("M4A"), "mov");
    EXPECT_EQ(ProgressiveAudioReader::typeHint("m4b"), "mov");
    EXPECT_EQ(ProgressiveAudioReader::typeHint("Wave"), "wav");
    EXPECT_EQ(ProgressiveAudioReader::typeHint("aif"), "aiff");
    EXPECT_EQ(ProgressiveAudioReader::typeHint("ogg"), "");
}

// ---- real FFmpeg ---------------------------------------------------------------------------

std::shared_ptr<ProgressiveAudioReader> openReader(std::shared_ptr<FakeProgressiveByteSource> source,
                                                   ProgressiveReadPolicy policy = {},
                                                   Support::CancellationToken token = {})
{
    // Runs the asynchronous open to completion. Its exceptions reach the caller, which the failure
    // tests below catch.
    return TestSupport::runTask(ProgressiveAudioReader::open(source, policy, token));
}

struct Decoded {
    std::vector<float> left;
    std::vector<float> right;
};

// Reads to the end in buffers of `bufferFrames`; every short read must be the last one.
Decoded readAll(ProgressiveAudioReader& reader, quint32 bufferFrames = 4096)
{
    Decoded decoded;
    // The io() lock is held across every readLocked call of the loop.
    std::lock_guard lock(reader.io());
    for (;;) {
        std::vector<float> left(bufferFrames), right(bufferFrames);
        const quint32 read = reader.readLocked(left.data(), right.data(), bufferFrames);
        decoded.left.insert(decoded.left.end(), left.begin(), left.begin() + read);
        decoded.right.insert(decoded.right.end(), right.begin(), right.begin() + read);
        // A short read marks the end, so the next read must return 0. A short read in mid-track
        // fails here.
        if (read < bufferFrames) {
            EXPECT_EQ(reader.readLocked(left.data(), right.data(), bufferFrames), 0u);
            return decoded;
        }
    }
}

struct FileCase {
    const char* id;
    QByteArray bytes;
    const char* extension;
    TestAudioFormat format;
    qint64 lengthTolerance; // lossy encoders may pad their last frame
};

TEST(ProgressiveReader, OpensGeneratedFiles)
{
    TestAudioFormat stereo{44'100, 2, 44'100};
    TestAudioFormat mono{22'050, 1, 30'000};
    TestAudioFormat wide{48'000, 2, 12'000, TestAudioFormat::Encoding::pcm24};
    // flac named mp3 shows that the content, not the extension, decides the format, and WAV checks
    // that the extension's case does not matter.
    std::vector<FileCase> cases = {
        {"wav", wavBytes(stereo), "wav", stereo, 0},
        {"wav 24-bit mono", wavBytes(mono), "WAV", mono, 0},
        {"flac", flacBytes(wide), "flac", wide, 0},
        {"flac named mp3", flacBytes(stereo), "mp3", stereo, 0},
        {"aac in mp4", aacMp4Bytes(stereo), "m4a", stereo, 1024},
    };
    if (canWriteMp3())
        // The header's length counts LAME's encoder delay and padding (under two MP3 frames),
        // which the decoder trims.
        cases.push_back({"mp3", mp3Bytes(stereo), "mp3", stereo, 2 * 1152});
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.id);
        auto source = std::make_shared<FakeProgressiveByteSource>(c.bytes, c.extension);
        auto reader = openReader(source);
        // Lossy files may differ from the generated frame count by up to lengthTolerance, both in
        // the length reported at open and in the frames decoded.
        EXPECT_NEAR(double(reader->lengthFrames()), double(c.format.frames), double(c.lengthTolerance));
        EXPECT_EQ(reader->fileSampleRate(), c.format.sampleRate);
        EXPECT_EQ(reader->fileChannels(), c.format.channels);
        EXPECT_GE(reader->dataOffset(), 0);
        EXPECT_LT(reader->dataOffset(), c.bytes.size());
        EXPECT_EQ(source->closeCount(), 0);

        TestSupport::runTask(reader->setClientFormat(c.format.sampleRate));
        const Decoded decoded = readAll(*reader);
        EXPECT_NEAR(double(decoded.left.size()), double(c.format.frames), double(c.lengthTolerance));
        reader->close();
        EXPECT_TRUE(source->waitForCloses(1));
    }
}

TEST(ProgressiveReader, LosslessSamplesComeBackExactlyAndSeeksAreSampleAccurate)
{
    TestAudioFormat format{44'100, 1, 50'000};
    for (const auto& [id, bytes, extension] :
         {std::tuple{"wav", wavBytes(format), "wav"}, std::tuple{"flac", flacBytes(format), "flac"}}) {
        SCOPED_TRACE(id);
        auto reader = openReader(std::make_shared<FakeProgressiveByteSource>(bytes, extension));
        TestSupport::runTask(reader->setClientFormat(44'100));
        const Decoded decoded = readAll(*reader, 1000);
        ASSERT_EQ(decoded.left.size(), size_t(format.frames));
        // Samples must match the generated values within 1e-6 at both ends of the track and on
        // either side of 4096 and 32768.
        for (qint64 frame : {0, 1, 4095, 4096, 32767, 32768, 49'999}) {
            EXPECT_NEAR(decoded.left[size_t(frame)], sampleValue(format, frame, 0), 1e-6) << frame;
            EXPECT_EQ(decoded.right[size_t(frame)], decoded.left[size_t(frame)]); // mono at full level
        }

        std::lock_guard lock(reader->io());
        // Each seek must land on the exact frame, including a jump back to 0. The first sample
        // read afterwards equals the generated sample at the target.
        for (qint64 target : {12'345, 0, 40'000, 49'999}) {
            reader->seekLocked(target);
            float left[3] = {}, right[3] = {};
            const quint32 read = reader->readLocked(left, right, 3);
            ASSERT_GE(read, 1u);
            EXPECT_NEAR(left[0], sampleValue(format, target, 0), 1e-6) << target;
        }
        // Seeking to 50,000, one past the last frame, is accepted and leaves nothing to read.
        reader->seekLocked(50'000);
        float left[3] = {}, right[3] = {};
        EXPECT_EQ(reader->readLocked(left, right, 3), 0u);
    }
}

TEST(ProgressiveReader, ResamplingDeliversTheWholeTrack)
{
    TestAudioFormat format{44'100, 2, 44'100, TestAudioFormat::Encoding::pcm16, TestAudioFormat::Content::sine};
    auto reader = openReader(std::make_shared<FakeProgressiveByteSource>(wavBytes(format), "wav"));
    TestSupport::runTask(reader->setClientFormat(48'000));
    const Decoded decoded = readAll(*reader, 960);
    // One second at 44,100 Hz becomes about 48,000 frames at the client rate, within two frames.
    EXPECT_NEAR(double(decoded.left.size()), 48'000.0, 2.0);
    float peak = 0;
    for (float value : decoded.left)
        peak = std::max(peak, std::abs(value));
    EXPECT_NEAR(peak, 0.5, 0.01);
}

TEST(ProgressiveReader, SameClientFormatTwiceKeepsThePosition)
{
    TestAudioFormat format{8000, 1, 8000};
    auto reader = openReader(std::make_shared<FakeProgressiveByteSource>(wavBytes(format), "wav"));
    TestSupport::runTask(reader->setClientFormat(8000));
    float left[100] = {}, right[100] = {};
    {
        std::lock_guard lock(reader->io());
        EXPECT_EQ(reader->readLocked(left, right, 100), 100u);
    }
    // Setting the same rate again must not restart decoding. The next frame read is frame 100,
    // right after the 100 already read.
    TestSupport::runTask(reader->setClientFormat(8000));
    std::lock_guard lock(reader->io());
    EXPECT_EQ(reader->readLocked(left, right, 1), 1u);
    EXPECT_NEAR(left[0], sampleValue(format, 100, 0), 1e-6);
}

TEST(ProgressiveReader, Mp4WithItsIndexAtTheEndOpensThroughRangeFetches)
{
    TestAudioFormat format{44'100, 2, 44'100 * 20};
    const QByteArray bytes = aacMp4Bytes(format);
    ProgressiveReadPolicy policy;
    // With a 64 KiB wait window and only 64 KiB arrived, the index at the end of the file lies far
    // ahead. It is read through range fetches, and the transfer stays short of the full size
    // during the open.
    policy.waitWindowBytes = 64 * 1024;
    auto source = std::make_shared<FakeProgressiveByteSource>(bytes, "m4a", 64 * 1024);
    auto reader = openReader(source, policy);
    EXPECT_GE(source->fetchCount(), 1);
    EXPECT_LT(source->availableBytes(), bytes.size());
    EXPECT_NEAR(double(reader->lengthFrames()), double(format.frames), 1024);
    EXPECT_LT(reader->dataOffset(), 64 * 1024);
    EXPECT_GT(reader->sideFetchedBytes(), 0);
}

TEST(ProgressiveReader, BufferedFramesFollowTheTransfer)
{
    // 160,000 bytes of audio after a 44-byte header. FFmpeg's WAV demuxer looks at the first
    // 64 KiB of data when it opens (for S/PDIF content), so that much has arrived.
    TestAudioFormat format{8000, 1, 80'000};
    // 100,044 bytes is the 44-byte header plus 100,000 data bytes, which is 50,000 frames of 2
    // bytes each.
    auto source = std::make_shared<FakeProgressiveByteSource>(wavBytes(format), "wav", 100'044);
    ProgressiveReadPolicy policy;
    policy.prerollSeconds = 7;
    auto reader = openReader(source, policy);
    EXPECT_EQ(reader->dataOffset(), 44);
    EXPECT_EQ(reader->bufferedFrames(), 0); // 50,000 frames held, less than the 7 s margin
    source->setAvailableBytes(140'044);
    // 140,000 data bytes hold 70,000 frames. The 7 s preroll at 8000 Hz holds back 56,000 of them,
    // leaving 14,000.
    EXPECT_EQ(reader->bufferedFrames(), 70'000 - 56'000);
    source->setAvailableBytes(160'043);
    // One byte short of the whole file, at most 79,999 frames are held, so fewer than 24,000 count
    // as buffered.
    EXPECT_LT(reader->bufferedFrames(), 80'000 - 56'000);
    source->completeTransfer();
    // Once the transfer completes, no margin is held back and all 80,000 frames count.
    EXPECT_EQ(reader->bufferedFrames(), 80'000);
}

TEST(ProgressiveReader, BadBytesFailTheOpen)
{
    // 100,000 pattern bytes are not audio, so the open fails with the open kind. A failed open
    // leaves the source unclosed.
    auto garbage = std::make_shared<FakeProgressiveByteSource>(patternBytes().left(100'000), "txt");
    try {
        openReader(garbage);
        FAIL();
    } catch (const ProgressiveError& error) {
        EXPECT_EQ(error.kind, ProgressiveError::Kind::open);
        EXPECT_EQ(error.description(), "This file is not a supported audio file.");
    }
    EXPECT_EQ(garbage->closeCount(), 0);

    // A WAV with no frames is refused as notStreamable for an unknown length instead of being
    // opened.
    auto empty = std::make_shared<FakeProgressiveByteSource>(wavBytes(TestAudioFormat{8000, 1, 0}), "wav");
    try {
        openReader(empty);
        FAIL();
    } catch (const ProgressiveError& error) {
        EXPECT_EQ(error, ProgressiveError::notStreamable("unknown length"));
    }
}

TEST(ProgressiveReader, CancelledOpenCancelsWaits)
{
    const QByteArray bytes = wavBytes(TestAudioFormat{8000, 1, 8000});
    auto source = std::make_shared<FakeProgressiveByteSource>(bytes, "wav", 10);
    Support::CancellationSource cancellation;
    // Only 10 bytes have arrived, so the open waits. The zero-delay timer cancels the token once
    // the event loop runs, and the source's waits are cancelled exactly once.
    QTimer::singleShot(0, [&] { cancellation.cancel(); });
    EXPECT_THROW(openReader(source, {}, cancellation.token()), Support::CancelledError);
    EXPECT_EQ(source->cancelWaitsCount(), 1);
    EXPECT_EQ(source->readThreadName(), "");
}

TEST(ProgressiveReader, TransferFailureOutranksTheParserStatus)
{
    const QByteArray bytes = wavBytes(TestAudioFormat{8000, 1, 8000});
    auto source = std::make_shared<FakeProgressiveByteSource>(bytes, "wav", 10);
    // The transfer fails before the open starts. Whatever the parser makes of the 10 bytes, the
    // open throws the transfer's read(-7).
    source->failTransfer(std::make_exception_ptr(ProgressiveError::read(-7)));
    try {
        openReader(source);
        FAIL();
    } catch (const ProgressiveError& error) {
        EXPECT_EQ(error, ProgressiveError::read(-7));
    }
}

} // namespace
