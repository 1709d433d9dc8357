/*
 * Drives a timed stream step by step on one manual clock. The constructor builds a player with a
 * manual-render output and a stream clock on that clock, bypasses the equalizer and begins the
 * stream. sendDue appends every chunk whose presentation time falls before clock plus lead.
 * renderPeriod renders one chunk length of device frames, measures them, clears the capture and
 * advances the clock. Measurement keeps each period's worst frame, and maxErrorMicros reduces
 * those.
 */
#include "AudioCoreTestSupport/StreamSimulation.h"

#include "AudioCore/EQ/EQState.h"
#include "AudioCore/Engine/AudioTime.h"
#include "AudioCore/Engine/RenderSource.h"
#include "AudioCore/Output/ManualRenderOutput.h"
#include "AudioCore/Player/Player.h"
#include "AudioCore/Stream/StreamFormat.h"
#include "AudioCore/Player/StreamSession.h"
#include "AudioCore/TrackResolver.h"
#include "AudioCoreTestSupport/ManualStreamRenderClock.h"
#include "AudioCoreTestSupport/QuietOutputDevices.h"

#include <QCoreApplication>
#include <cmath>
#include <cstdlib>

namespace AudioCoreTestSupport {

using namespace AudioCore;
using namespace std::chrono_literals;

namespace {

// With 2^23, the low part is at most 2^23 − 1, the largest positive signed 24-bit sample, so it
// never reads back as negative.
constexpr int64_t indexModulus = int64_t(1) << 23;

// Stores the low three bytes of value, least significant first.
void put24(char* at, int64_t value)
{
    at[0] = char(value & 0xff);
    at[1] = char((value >> 8) & 0xff);
    at[2] = char((value >> 16) & 0xff);
}

} // namespace

StreamSimulation::StreamSimulation(Options options)
    : options_(options), clock_(Support::ManualClock::TimePoint{} + 10s), devices_(std::make_shared<QuietOutputDevices>())
{
    player_ = std::make_unique<Player>(
        std::make_shared<FileTrackResolver>(), devices_,
        [this] {
            auto made = std::make_unique<ManualRenderOutput>(clock_, options_.nodeRate);
            output_ = made.get();
            return made;
        },
        &clock_);
    player_->setStreamRenderClock(std::make_shared<ManualStreamRenderClock>(clock_));
    EQState bypassed = EQState::flat();
    bypassed.setEnabled(false);
    player_->setEq(bypassed);
    player_->beginStream(StreamFormat{streamRate, 2, 24});
    // The first chunk is presented one lead after the construction time.
    startMicros_ = microsOfHostTime(AudioTime::hostTimeOf(clock_.now())) + options_.leadMicros;
}

StreamSimulation::~StreamSimulation()
{
    player_.reset();
    QCoreApplication::processEvents();
}

StreamSession& StreamSimulation::session()
{
    return *player_->stream();
}

QByteArray StreamSimulation::indexedPcm(int64_t firstIndex, int64_t frames)
{
    QByteArray pcm(qsizetype(frames * 6), Qt::Uninitialized);
    for (int64_t frame = 0; frame < frames; ++frame) {
        const int64_t index = firstIndex + frame;
        // Index 10,000,000 is stored as left 1,611,392 and right 1.
        put24(pcm.data() + frame * 6, index % indexModulus);
        put24(pcm.data() + frame * 6 + 3, index / indexModulus);
    }
    return pcm;
}

std::optional<int64_t> StreamSimulation::frameIndexOf(float left, float right)
{
    // A 24-bit sample reaches the output as value / 2^23, so multiplying by 2^23 and rounding
    // recovers it. Index 0 therefore looks like silence and is skipped.
    const auto low = int64_t(std::llround(double(left) * double(indexModulus)));
    const auto high = int64_t(std::llround(double(right) * double(indexModulus)));
    if (low == 0 && high == 0)
        return std::nullopt;
    return high * indexModulus + low;
}

StreamChunk StreamSimulation::nextChunk()
{
    // At 960 frames and 200 ppm, a chunk spans 20,000 × 1.0002 = 20,004 µs. Chunk n is stamped
    // start + round(n × that), so rounding error never accumulates.
    const double chunkMicros = double(options_.chunkFrames) / streamRate * 1e6 * (1 + options_.senderPpm * 1e-6);
    StreamChunk chunk;
    chunk.presentationMicros = startMicros_ + std::llround(double(sentChunks_) * chunkMicros);
    chunk.pcm = indexedPcm(sentChunks_ * options_.chunkFrames, options_.chunkFrames);
    ++sentChunks_;
    return chunk;
}

void StreamSimulation::sendDue()
{
    const int64_t horizon = microsOfHostTime(AudioTime::hostTimeOf(clock_.now())) + options_.leadMicros;
    const double chunkMicros = double(options_.chunkFrames) / streamRate * 1e6 * (1 + options_.senderPpm * 1e-6);
    // With no drift, the first call sends nothing, because chunk 0 sits exactly at the horizon and
    // the test is strict; after each 20 ms advance, one more chunk qualifies.
    while (startMicros_ + std::llround(double(sentChunks_) * chunkMicros) < horizon)
        player_->appendStream(nextChunk());
}

void StreamSimulation::renderPeriod()
{
    const double periodSeconds = double(options_.chunkFrames) / streamRate;
    // Fractional device frames carry over. At 100 ppm, a period owes 960.096 frames; 960 are
    // rendered and 0.096 is kept, so an extra frame comes out about every 10.4 periods.
    owedFrames_ += periodSeconds * options_.nodeRate * (1 + options_.devicePpm * 1e-6);
    const auto frames = int64_t(owedFrames_);
    owedFrames_ -= double(frames);
    output_->pump(frames);
    if (options_.measure)
        measure();
    // Clearing after measuring limits each measurement to this period's frames.
    output_->clearCapture();
    clock_.advance(std::chrono::nanoseconds(std::llround(periodSeconds * 1e9)));
    // Delivers the engine's completions and other posted work to the player before the next
    // period.
    QCoreApplication::processEvents();
}

void StreamSimulation::run(double seconds)
{
    // There is one period per chunk length: 120 s at 960 frames is 6000 periods.
    const auto periods = int64_t(std::llround(seconds * streamRate / double(options_.chunkFrames)));
    for (int64_t period = 0; period < periods; ++period) {
        sendDue();
        renderPeriod();
    }
}

void StreamSimulation::measure()
{
    const std::vector<float>& left = output_->capturedLeft();
    const std::vector<float>& right = output_->capturedRight();
    const std::vector<qint64>& blocks = output_->blockHostTimes();
    const int64_t latencyMicros = std::llround(player_->streamLatencySeconds() * 1e6);
    const double senderScale = 1 + options_.senderPpm * 1e-6;
    std::optional<Sample> worst;
    for (size_t frame = 0; frame < left.size(); ++frame) {
        const std::optional<int64_t> index = frameIndexOf(left[frame], right[frame]);
        if (!index)
            continue;
        // The capture is read as consecutive blocks of maxBlockFrames, each stamped in nanoseconds
        // in blockHostTimes. A frame's place in its block adds offset ÷ node rate.
        const size_t block = frame / RenderSource::maxBlockFrames;
        const double offset = double(frame % RenderSource::maxBlockFrames);
        const double heardNanos = double(blocks[block]) + offset * 1e9 / options_.nodeRate;
        const int64_t heard = std::llround(heardNanos / 1000) + latencyMicros;
        // Index 48000 at 200 ppm is truly presented 1,000,200 µs after the start.
        const int64_t truth = startMicros_ + std::llround(double(*index) / streamRate * 1e6 * senderScale);
        const int64_t error = heard - truth;
        // Only the frame with the largest |error| is kept, together with its heard time.
        if (!worst || std::llabs(error) > std::llabs(worst->errorMicros))
            worst = Sample{heard, error};
    }
    if (worst)
        worst_.push_back(*worst);
}

std::optional<int64_t> StreamSimulation::maxErrorMicros(double afterSeconds) const
{
    // Samples are selected by heard time, counting from afterSeconds past the first chunk's
    // presentation; if none qualifies, the result is nullopt.
    const int64_t from = startMicros_ + std::llround(afterSeconds * 1e6);
    std::optional<int64_t> largest;
    for (const Sample& sample : worst_) {
        if (sample.heardMicros >= from)
            largest = std::max(largest.value_or(0), int64_t(std::llabs(sample.errorMicros)));
    }
    return largest;
}

} // namespace AudioCoreTestSupport
