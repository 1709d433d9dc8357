// The player's timed PCM stream input: a sender (the synchronized-stream client) hands over
// chunks of integer PCM, each with the local µs at which its first frame is to be heard, and the
// player makes them sound then. Chunks are decoded to the node's rate and scheduled back to back
// on the player node from node frame 0, which is started so that it is heard at the anchor.
// Every contiguous chunk then measures how far what is heard has drifted from the timeline and
// drops or repeats a frame of the chunk to pull it back; an error beyond 10 ms, an underrun, a
// clear or an output change starts afresh with a new anchor.
//
// Chunk times come from a server unchecked: every µs sum saturates, and chunks longer than 10 s
// or ending more than 30 s ahead are dropped (StreamInputLimits), which bounds how far ahead the
// node starts, how long a silent gap is and how much audio waits on the node.
//
// Main thread only. Buffer completions arrive on the engine's callback thread and reach the
// session as a queued call that checks the session's generation.
#include "AudioCore/AudioCoreError.h"
#include "AudioCore/AudioGraph.h"
#include "AudioCore/Engine/AudioEngine.h"
#include "AudioCore/Engine/OutputNode.h"
#include "AudioCore/Engine/PcmBuffer.h"
#include "AudioCore/Engine/PlayerNode.h"
#include "AudioCore/Output/OutputDeviceProvider.h"
#include "AudioCore/Player/Player.h"
#include "AudioCore/Stream/HostStreamRenderClock.h"
#include "AudioCore/Stream/PCMStreamDecoder.h"
#include "AudioCore/Stream/StreamChunk.h"
#include "AudioCore/Stream/StreamMicros.h"
#include "AudioCore/Player/StreamSession.h"
#include "Support/CheckedNumbers.h"
#include "Support/Logging.h"

#include <algorithm>
#include <cmath>
#include <limits>

TAVLEN_LOGGING_CATEGORY(lcAudioStream, "AudioStream")

namespace AudioCore {

namespace {

constexpr double fallbackRate = 44100;

std::optional<PlayerNode::Reading> nodeReading(const AudioGraph& graph)
{
    return graph.playerNode->reading();
}

// The host time (ns) of a local µs, held at the ends of the 64-bit range.
qint64 hostTimeOfMicros(int64_t micros)
{
    constexpr int64_t limit = StreamMicros::maximum / 1000;
    return qint64(std::clamp<int64_t>(micros, -limit, limit)) * 1000;
}

} // namespace

// MARK: - Properties

void Player::setStreamRenderClock(std::shared_ptr<StreamRenderClock> clock)
{
    streamRenderClock_ = std::move(clock);
}

StreamRenderClock& Player::streamClock()
{
    if (!streamRenderClock_)
        streamRenderClock_ = std::make_shared<HostStreamRenderClock>();
    return *streamRenderClock_;
}

void Player::setStreamLatencySeconds(double seconds)
{
    if (std::isfinite(seconds))
        streamLatencySeconds_ = std::max(seconds, 0.0);
}

double Player::streamOutputSampleRate()
{
    if (graph_ && graph_->processingFormat)
        return graph_->processingFormat->sampleRate;
    const double rate = ensureGraph().engine->outputNode().outputFormat(0).sampleRate;
    return rate > 0 ? rate : fallbackRate;
}

double Player::currentOutputLatency(AudioGraph& graph) const
{
    if (graph.engine->isInManualRenderingMode())
        return 0;
    // The output's own latency stops at the sink; the device's description adds the sink's.
    const double presentation = graph.engine->outputNode().presentationLatency();
    const std::optional<quint32> device =
        graph.outputDevice ? graph.outputDevice : graph.outputDevices->defaultOutputDevice();
    const std::optional<OutputDeviceDescription> description =
        device ? graph.outputDevices->describe(*device) : std::nullopt;
    const double latency = presentation + (description ? description->latencySeconds : 0);
    return std::isfinite(latency) ? std::max(latency, 0.0) : 0;
}

// MARK: - Beginning, clearing and ending

void Player::beginStream(const StreamFormat& format)
{
    if (stream_) {
        changeStreamFormat(format);
        return;
    }
    leaveCurrentFile();

    AudioGraph& graph = ensureGraph();
    graph.start();
    double nodeRate = graph.processingFormat ? graph.processingFormat->sampleRate
                                             : graph.engine->outputNode().outputFormat(0).sampleRate;
    if (!(nodeRate > 0))
        nodeRate = fallbackRate;
    std::unique_ptr<PCMStreamDecoder> decoder = PCMStreamDecoder::make(format, nodeRate);
    if (!decoder)
        throw AudioCoreError::unsupportedStreamFormat();
    streamLatencySeconds_ = currentOutputLatency(graph);
    stream_ = std::make_shared<StreamSession>(format, std::move(decoder));
    Q_EMIT streamChanged();

    consecutiveFailures_ = 0;
    setErrorMessage(std::nullopt);
    setCurrentFormat(PlaybackFormat{format.sampleRate, format.channels});
    setCurrentTime(0);
    setState(PlaybackState::loading);
    qCInfo(lcAudioStream, "stream began: %f Hz %ld ch %ld bit, node %f Hz", format.sampleRate, long(format.channels),
           long(format.bitDepth), nodeRate);
    emitEvent(PlayerEvent::streamStarted());
}

void Player::changeStreamFormat(const StreamFormat& format)
{
    if (!stream_ || !graph_ || !graph_->processingFormat)
        return;
    std::unique_ptr<PCMStreamDecoder> decoder = PCMStreamDecoder::make(format, graph_->processingFormat->sampleRate);
    if (!decoder)
        return;
    stream_->format = format;
    stream_->decoder = std::move(decoder);
    setCurrentFormat(PlaybackFormat{format.sampleRate, format.channels});
}

void Player::clearStream()
{
    if (!stream_)
        return;
    ++stream_->generation;
    stopNode();
    stream_->timeline.resetPosition();
    stream_->decoder->reset();
    stream_->resetPosition();
}

void Player::endStream()
{
    if (!stream_)
        return;
    ++stream_->generation;
    stream_.reset();
    Q_EMIT streamChanged();
    cancelTimeUpdates();
    stopNode();
    setCurrentFormat(std::nullopt);
    setCurrentTime(0);
    setState(PlaybackState::stopped);
    qCInfo(lcAudioStream, "stream ended");
    emitEvent(PlayerEvent::streamEnded());
}

void Player::preemptStream()
{
    if (!stream_)
        return;
    endStream();
    emitEvent(PlayerEvent::streamPreempted());
}

void Player::restartStreamAfterOutputChange(AudioGraph& graph)
{
    if (!stream_)
        return;
    clearStream();
    if (graph.processingFormat) {
        if (std::unique_ptr<PCMStreamDecoder> decoder =
                PCMStreamDecoder::make(stream_->format, graph.processingFormat->sampleRate))
            stream_->decoder = std::move(decoder);
    }
    streamLatencySeconds_ = currentOutputLatency(graph);
}

void Player::updateStreamTime()
{
    if (!graph_ || !graph_->processingFormat)
        return;
    if (const std::optional<PlayerNode::Reading> reading = nodeReading(*graph_))
        setCurrentTime(double(reading->sampleTime) / graph_->processingFormat->sampleRate);
}

// MARK: - Scheduling

void Player::scheduleStreamBuffer(std::shared_ptr<PcmBuffer> buffer, StreamSession& session, AudioGraph& graph,
                                  std::optional<AudioTime> at, std::optional<int64_t> startFrame)
{
    const quint64 generation = session.generation;
    ++session.pendingBuffers;
    session.scheduledNodeFrames = startFrame.value_or(session.scheduledNodeFrames) + int64_t(buffer->frameLength());
    graph.playerNode->scheduleBuffer(std::move(buffer), at, CompletionType::dataPlayedBack,
                                     [guard = guard_, generation] {
                                         postToPlayer(guard, [generation](Player& player) {
                                             player.streamBufferFinished(generation);
                                         });
                                     });
}

void Player::streamBufferFinished(quint64 generation)
{
    if (!stream_ || stream_->generation != generation)
        return;
    --stream_->pendingBuffers;
    if (stream_->pendingBuffers <= 0 && state_ == PlaybackState::playing)
        qCDebug(lcAudioStream, "stream underrun: no audio scheduled");
}

void Player::reanchorStream(StreamSession& session, AudioGraph& graph, const QByteArray& pcm, int64_t anchorMicros,
                            int64_t skipFrames, double nodeRate)
{
    ++session.generation;
    graph.playerNode->stop();
    session.decoder->reset();
    session.resetPosition();
    std::shared_ptr<PcmBuffer> buffer = session.decoder->decode(pcm, skipFrames, 0);
    if (!buffer) {
        // Nothing to start the node with (the resampler may hold back all of a tiny chunk):
        // the next chunk anchors again instead of queueing on a node that never starts.
        session.timeline.resetPosition();
        return;
    }
    scheduleStreamBuffer(std::move(buffer), session, graph, std::nullopt, std::nullopt);
    const int64_t start = streamClock().startTime(anchorMicros, streamLatencySeconds_, nodeRate);
    graph.playerNode->play(AudioTime::fromHostTime(hostTimeOfMicros(start)));
    if (state_ != PlaybackState::playing) {
        setState(PlaybackState::playing);
        startTimeUpdates();
    }
}

std::optional<int64_t> Player::streamErrorMicros(StreamSession& session, AudioGraph& graph, double nodeRate)
{
    if (!session.timeline.anchorMicros)
        return std::nullopt;
    const std::optional<PlayerNode::Reading> reading = nodeReading(graph);
    if (!reading)
        return std::nullopt;
    const std::optional<int64_t> heard = streamClock().outputMicros(reading->renderTime, streamLatencySeconds_);
    if (!heard)
        return std::nullopt;
    while (!session.pendingCorrections.empty() && session.pendingCorrections.front().frame <= reading->sampleTime) {
        session.appliedSkew += session.pendingCorrections.front().skewSeconds;
        session.pendingCorrections.pop_front();
    }
    const int64_t expected = StreamMicros::add(
        *session.timeline.anchorMicros,
        StreamMicros::fromSeconds(double(reading->sampleTime) / nodeRate + session.appliedSkew));
    const int64_t error = StreamMicros::subtract(*heard, expected);
    session.lastErrorMicros = error;
    double pending = 0;
    for (const StreamSession::PendingCorrection& correction : session.pendingCorrections)
        pending += correction.skewSeconds;
    return StreamMicros::subtract(error, StreamMicros::fromSeconds(pending));
}

// MARK: - Appending

void Player::dropOutOfRangeChunk(StreamSession& session)
{
    ++session.outOfRangeChunks;
    qCDebug(lcAudioStream, "stream chunk out of range, dropped (%ld so far)", long(session.outOfRangeChunks));
}

void Player::appendStream(const StreamChunk& chunk)
{
    if (!stream_ || !graph_ || !graph_->processingFormat)
        return;
    // Held here: an observer of the state change of a re-anchor may end the stream.
    const std::shared_ptr<StreamSession> held = stream_;
    StreamSession& session = *held;
    AudioGraph& graph = *graph_;
    const double nodeRate = graph.processingFormat->sampleRate;
    const double rate = session.format.sampleRate;

    const int64_t frames = session.format.frameCount(chunk.pcm);
    if (frames < 1)
        return;
    const double longest = std::round(rate * streamInputLimits_.maxChunkSeconds);
    if (double(frames) > longest) {
        dropOutOfRangeChunk(session);
        return;
    }
    StreamRenderClock& clock = streamClock();
    const int64_t now = StreamMicros::add(clock.nowMicros(), StreamMicros::fromSeconds(streamLatencySeconds_));

    if (session.timeline.anchorMicros && session.scheduledNodeFrames >= 1) {
        const std::optional<PlayerNode::Reading> reading = nodeReading(graph);
        if (reading && reading->sampleTime >= session.scheduledNodeFrames) {
            ++session.underruns;
            qCDebug(lcAudioStream, "stream underrun at node frame %lld: re-anchoring", qint64(reading->sampleTime));
            session.timeline.resetPosition();
        }
    }

    const int64_t end = StreamMicros::add(chunk.presentationMicros, StreamMicros::ofFrames(double(frames), rate));
    if (end > StreamMicros::add(now, streamInputLimits_.maxAheadMicros)) {
        dropOutOfRangeChunk(session);
        return;
    }

    using Kind = StreamTimeline::Placement::Kind;
    const StreamTimeline::Placement placement = session.timeline.place(chunk.presentationMicros, frames, now, rate);
    switch (placement.kind) {
    case Kind::anchor:
        reanchorStream(session, graph, chunk.pcm, placement.anchorMicros, placement.skipFrames, nodeRate);
        return;
    case Kind::contiguous:
        // The chunk's small offset from where the last one ended moves its frames on the timeline:
        // without it a sender whose clock runs slightly fast or slow drifts away for good.
        if (placement.offsetMicros != 0)
            session.pendingCorrections.push_back(
                {session.scheduledNodeFrames, double(placement.offsetMicros) / 1'000'000.0});
        streamDriftStep(session, graph, chunk, frames, now, nodeRate);
        return;
    case Kind::gap: {
        const int64_t gap = placement.gapMicros;
        if (gap > session.timeline.policy.snapMicros) {
            const int64_t start = StreamMicros::add(
                session.scheduledNodeFrames,
                Support::roundedInt<int64_t>(nodeRate * double(gap) / 1'000'000.0, 0, StreamMicros::maximum)
                    .value_or(0));
            qCDebug(lcAudioStream, "stream gap of %lld µs: re-anchored at node frame %lld", qint64(gap), qint64(start));
            std::shared_ptr<PcmBuffer> buffer = session.decoder->decode(chunk.pcm, 0, 0);
            if (!buffer)
                return;
            scheduleStreamBuffer(std::move(buffer), session, graph, AudioTime::fromSampleTime(start, nodeRate), start);
            return;
        }
        qCDebug(lcAudioStream, "stream gap of %lld µs, filled with silence", qint64(gap));
        const quint32 silentFrames =
            Support::roundedInt<quint32>(std::max(nodeRate * double(gap) / 1'000'000.0, 0.0), 0,
                                         std::numeric_limits<quint32>::max())
                .value_or(0);
        if (silentFrames > 0) {
            if (std::shared_ptr<PcmBuffer> silence = PcmBuffer::make(session.decoder->outputFormat(), silentFrames)) {
                silence->setFrameLength(silentFrames);
                scheduleStreamBuffer(std::move(silence), session, graph, std::nullopt, std::nullopt);
            }
        }
        if (std::shared_ptr<PcmBuffer> buffer = session.decoder->decode(chunk.pcm, 0, 0))
            scheduleStreamBuffer(std::move(buffer), session, graph, std::nullopt, std::nullopt);
        return;
    }
    case Kind::trim:
        if (std::shared_ptr<PcmBuffer> buffer = session.decoder->decode(chunk.pcm, placement.trimFrames, 0))
            scheduleStreamBuffer(std::move(buffer), session, graph, std::nullopt, std::nullopt);
        return;
    case Kind::drop:
        qCDebug(lcAudioStream, "stream chunk late, dropped (%ld so far)", long(session.timeline.lateChunks));
        return;
    }
}

void Player::streamDriftStep(StreamSession& session, AudioGraph& graph, const StreamChunk& chunk, int64_t frames,
                             int64_t nowMicros, double nodeRate)
{
    int64_t dropped = 0;
    int64_t repeated = 0;
    if (const std::optional<int64_t> error = streamErrorMicros(session, graph, nodeRate)) {
        using Kind = StreamDriftCorrector::Correction::Kind;
        const StreamDriftCorrector::Correction correction =
            session.corrector.correction(*error, frames, session.format.sampleRate);
        switch (correction.kind) {
        case Kind::none:
            break;
        case Kind::drop:
            dropped = correction.frames;
            ++session.drops;
            break;
        case Kind::duplicate:
            repeated = correction.frames;
            ++session.duplicates;
            break;
        case Kind::snap: {
            qCDebug(lcAudioStream, "stream sync error %lld µs: re-anchoring", qint64(*error));
            session.timeline.resetPosition();
            const StreamTimeline::Placement again =
                session.timeline.place(chunk.presentationMicros, frames, nowMicros, session.format.sampleRate);
            if (again.kind == StreamTimeline::Placement::Kind::anchor)
                reanchorStream(session, graph, chunk.pcm, again.anchorMicros, again.skipFrames, nodeRate);
            return;
        }
        }
    }
    std::shared_ptr<PcmBuffer> buffer = session.decoder->decode(chunk.pcm, dropped, repeated);
    if (!buffer)
        return;
    if (dropped != repeated)
        session.pendingCorrections.push_back(
            {session.scheduledNodeFrames, double(dropped - repeated) / session.format.sampleRate});
    scheduleStreamBuffer(std::move(buffer), session, graph, std::nullopt, std::nullopt);
}

} // namespace AudioCore
