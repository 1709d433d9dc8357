// The stream decoder: sample conversion per bit depth, channel handling, leading drops and
// repeats, refused formats, and chunk-by-chunk resampling that matches one continuous call; the
// host clock's conversions.
#include "AudioCore/Engine/AudioTime.h"
#include "AudioCore/Engine/PcmBuffer.h"
#include "AudioCore/Stream/HostStreamRenderClock.h"
#include "AudioCore/Stream/PCMStreamDecoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace AudioCore;

namespace {

// Builds raw bytes from values between 0 and 255.
QByteArray bytesOf(std::initializer_list<int> values)
{
    QByteArray bytes;
    for (int value : values)
        bytes.append(char(value));
    return bytes;
}

struct SampleCase {
    int bitDepth;
    QByteArray sample;
    float expected;
};

// Each expected value is the signed little-endian integer divided by 2^(bitDepth-1), so the most
// negative code gives exactly -1 and the largest code stays just under 1.
TEST(PCMStreamDecoder, ConvertsSignedLittleEndianSamples)
{
    const SampleCase cases[] = {
        {16, bytesOf({0x00, 0x80}), -1.0f},
        {16, bytesOf({0xFF, 0x7F}), 32767.0f / 32768.0f},
        {16, bytesOf({0x01, 0x00}), 1.0f / 32768.0f},
        {24, bytesOf({0x00, 0x00, 0x80}), -1.0f},
        {24, bytesOf({0xFF, 0xFF, 0x7F}), 8388607.0f / 8388608.0f},
        {24, bytesOf({0xFF, 0xFF, 0xFF}), -1.0f / 8388608.0f},
        {32, bytesOf({0x00, 0x00, 0x00, 0x80}), -1.0f},
        {32, bytesOf({0xFF, 0xFF, 0xFF, 0x7F}), float(2147483647.0 / 2147483648.0)},
    };
    for (const SampleCase& c : cases) {
        SCOPED_TRACE(c.bitDepth);
        // Mono in and out at 48 kHz: the single channel fills both output channels, and nothing is
        // resampled.
        auto decoder = PCMStreamDecoder::make({48'000, 1, c.bitDepth}, 48'000);
        ASSERT_TRUE(decoder);
        // No frames are dropped and none repeated, so one input frame gives one output frame.
        const auto buffer = decoder->decode(c.sample, 0, 0);
        ASSERT_TRUE(buffer);
        EXPECT_EQ(buffer->frameLength(), 1u);
        EXPECT_EQ(buffer->channelData(0)[0], c.expected);
        EXPECT_EQ(buffer->channelData(1)[0], c.expected); // mono in both channels
    }
}

// Writes 16-bit samples little-endian, low byte first.
QByteArray sixteenBit(std::initializer_list<int16_t> samples)
{
    QByteArray bytes;
    for (int16_t sample : samples) {
        bytes.append(char(sample & 0xff));
        bytes.append(char((sample >> 8) & 0xff));
    }
    return bytes;
}

TEST(PCMStreamDecoder, TakesTheFirstTwoChannelsAndIgnoresPartialFrames)
{
    auto decoder = PCMStreamDecoder::make({48'000, 6, 16}, 48'000);
    ASSERT_TRUE(decoder);
    // Twelve samples make two frames of six channels; the three extra bytes are less than a frame
    // and are ignored.
    QByteArray pcm = sixteenBit({100, 200, 300, 400, 500, 600, 700, 800, 900, 1000, 1100, 1200});
    pcm.append("xyz");
    const auto buffer = decoder->decode(pcm, 0, 0);
    ASSERT_TRUE(buffer);
    EXPECT_EQ(buffer->frameLength(), 2u);
    EXPECT_EQ(buffer->format().sampleRate, 48'000);
    // Frame 1 starts with 700 and 800, the first two of its six channels; the other four are
    // dropped.
    EXPECT_EQ(buffer->channelData(0)[1], 700.0f / 32768.0f);
    EXPECT_EQ(buffer->channelData(1)[1], 800.0f / 32768.0f);
    EXPECT_FALSE(decoder->hasResampler());
}

TEST(PCMStreamDecoder, DropsLeadingFramesAndRepeatsTheLast)
{
    auto decoder = PCMStreamDecoder::make({48'000, 2, 16}, 48'000);
    // Three stereo frames: (1,2), (3,4) and (5,6).
    const QByteArray pcm = sixteenBit({1, 2, 3, 4, 5, 6});
    // Dropping three or more frames leaves none, and then no buffer comes back even when repeats
    // are asked for.
    EXPECT_FALSE(decoder->decode(pcm, 3, 0));
    EXPECT_FALSE(decoder->decode(pcm, 4, 5));
    // Three bytes are less than one 4-byte stereo frame, so there is nothing to repeat.
    EXPECT_FALSE(decoder->decode(QByteArray(3, 0), 0, 2));

    // Dropping one frame keeps (3,4) and (5,6), then (5,6) is repeated three more times, giving
    // five frames.
    const auto buffer = decoder->decode(pcm, 1, 3);
    ASSERT_TRUE(buffer);
    ASSERT_EQ(buffer->frameLength(), 5u);
    const float scale = 1.0f / 32768.0f;
    for (int i = 0; i < 5; ++i) {
        const int frame = std::min(i, 1) + 1; // frames 1 and 2, then three copies of frame 2
        EXPECT_EQ(buffer->channelData(0)[i], float(2 * frame + 1) * scale) << i;
        EXPECT_EQ(buffer->channelData(1)[i], float(2 * frame + 2) * scale) << i;
    }
}

TEST(PCMStreamDecoder, RefusesUnsupportedAndOutOfRangeFormats)
{
    const double infinity = std::numeric_limits<double>::infinity();
    // Refused: 8 and 20 bits, zero channels, zero, infinite, NaN and far too high rates, 999 Hz,
    // 65 channels, and a channel count at int's maximum.
    const StreamFormat refused[] = {
        {48'000, 2, 8},          {48'000, 2, 20},       {48'000, 0, 16},
        {0, 2, 16},              {infinity, 2, 16},     {2'000'000, 2, 16},
        {999, 2, 16},            {48'000, 65, 16},      {std::nan(""), 2, 16},
        {1e12, 2, 16},           {48'000, std::numeric_limits<int>::max(), 32},
    };
    for (const StreamFormat& format : refused) {
        EXPECT_FALSE(PCMStreamDecoder::make(format, 48'000))
            << format.sampleRate << " Hz, " << format.channels << " ch, " << format.bitDepth;
    }
    // An output rate of zero is refused too.
    EXPECT_FALSE(PCMStreamDecoder::make({48'000, 2, 16}, 0));
    // 768 kHz with 64 channels at 32 bits, and 1000 Hz, are accepted, marking the edges these
    // cases test.
    EXPECT_TRUE(PCMStreamDecoder::make({768'000, 64, 32}, 48'000));
    EXPECT_TRUE(PCMStreamDecoder::make({1000, 1, 24}, 48'000));
}

TEST(PCMStreamDecoder, ResamplesWithHeadroomForWhatTheResamplerReleases)
{
    auto decoder = PCMStreamDecoder::make({44'100, 2, 16}, 48'000);
    ASSERT_TRUE(decoder);
    EXPECT_TRUE(decoder->hasResampler());
    // outputCapacity sizes the buffer with room beyond one call's frames for what the resampler
    // releases.
    EXPECT_EQ(decoder->outputCapacity(960), 2069u);
    const auto buffer = decoder->decode(QByteArray(960 * 4, 0), 0, 0);
    ASSERT_TRUE(buffer);
    EXPECT_EQ(buffer->format().sampleRate, 48'000);
    EXPECT_EQ(buffer->frameCapacity(), 2069u);
}

// A 24-bit stereo sine at 44.1 kHz, frames [first, first + count).
QByteArray sineChunk(int first, int count)
{
    QByteArray bytes;
    for (int i = first; i < first + count; ++i) {
        // Values come from the absolute frame index, so chunks join without a break. An amplitude
        // of 4,000,000 fits in 24 bits, and writing the int32's low three bytes keeps the sign of
        // negative values.
        const auto value = int32_t(std::lround(std::sin(i * 0.05) * 4'000'000.0));
        for (int channel = 0; channel < 2; ++channel) {
            bytes.append(char(value & 0xff));
            bytes.append(char((value >> 8) & 0xff));
            bytes.append(char((value >> 16) & 0xff));
        }
    }
    return bytes;
}

std::vector<float> leftOf(const std::shared_ptr<PcmBuffer>& buffer)
{
    if (!buffer)
        return {};
    // Returns the left channel as a vector; a missing buffer gives an empty one.
    return {buffer->channelData(0), buffer->channelData(0) + buffer->frameLength()};
}

TEST(PCMStreamDecoder, ChunksFormOneContinuousSignal)
{
    const StreamFormat format{44'100, 2, 24};
    auto whole = PCMStreamDecoder::make(format, 48'000);
    // 20 × 441 frames, a fifth of a second, decoded in one call.
    const std::vector<float> reference = leftOf(whole->decode(sineChunk(0, 20 * 441), 0, 0));

    auto chunked = PCMStreamDecoder::make(format, 48'000);
    std::vector<float> pieces;
    for (int chunk = 0; chunk < 20; ++chunk) {
        const std::vector<float> piece = leftOf(chunked->decode(sineChunk(chunk * 441, 441), 0, 0));
        pieces.insert(pieces.end(), piece.begin(), piece.end());
    }
    // Chunked and whole output may differ in length, so only their shared prefix is compared.
    const size_t common = std::min(reference.size(), pieces.size());
    // That prefix must exceed the input frame count, so most of the signal is compared.
    ASSERT_GT(common, size_t(20 * 441));
    for (size_t i = 0; i < common; ++i)
        ASSERT_NEAR(pieces[i], reference[i], 1e-6) << i;

    // After a reset the resampler starts afresh, as a new decoder does.
    chunked->reset();
    auto fresh = PCMStreamDecoder::make(format, 48'000);
    // The first chunk after the reset must match a new decoder exactly.
    EXPECT_EQ(leftOf(chunked->decode(sineChunk(0, 441), 0, 0)),
              leftOf(fresh->decode(sineChunk(0, 441), 0, 0)));
}

TEST(HostStreamRenderClock, ConvertsHostTimesToMicroseconds)
{
    const HostStreamRenderClock clock;
    // Host times round to the nearest microsecond, halves away from zero: 1499 gives 1, 1500 gives
    // 2 and -1500 gives -2.
    EXPECT_EQ(microsOfHostTime(1'499), 1);
    EXPECT_EQ(microsOfHostTime(1'500), 2);
    EXPECT_EQ(microsOfHostTime(-1'500), -2);
    // 5,000,400 host units are 5,000 µs; adding 0.010 s of latency gives 15,000.
    EXPECT_EQ(clock.outputMicros(AudioTime::fromHostTime(5'000'400), 0.010), 15'000);
    // A time that has only a sample time and no host time gives no output time.
    EXPECT_FALSE(clock.outputMicros(AudioTime::fromSampleTime(100, 48'000), 0.010));
    // The start time subtracts the 10 ms latency, 30,000 − 10,000 = 20,000, and stops at zero, so
    // 5,000 gives 0.
    EXPECT_EQ(clock.startTime(30'000, 0.010, 48'000), 20'000);
    EXPECT_EQ(clock.startTime(5'000, 0.010, 48'000), 0);
    // nowMicros is read after this steady-clock sample, so it may not be smaller.
    const int64_t before = microsOfHostTime(AudioTime::hostTimeOf(std::chrono::steady_clock::now()));
    EXPECT_GE(clock.nowMicros(), before);
}

} // namespace
