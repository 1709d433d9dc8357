#include "AudioCore/Output/PulseOutput.h"

#include "AudioCore/AudioCoreError.h"
#include "AudioCore/AudioOutputLog.h"
#include "AudioCore/Engine/AudioEngineError.h"
#include "AudioCore/Engine/AudioTime.h"
#include "AudioCore/Engine/RenderSource.h"
#include "AudioCore/Output/PulseConnection.h"
#include "AudioCore/Output/PulseError.h"
#include "AudioCore/Output/PulseQueries.h"
#include "AudioCore/Output/PulseSinkRateWatch.h"

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/introspect.h>
#include <pulse/stream.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <pthread.h>
#include <sched.h>

namespace AudioCore {

namespace {

constexpr double lowestRate = 8000;
constexpr double highestRate = 384000;
constexpr pa_usec_t targetLatencyMicros = 50000;
constexpr int frameBytes = 2 * sizeof(float);
// A stream whose source stays idle this long is corked until the engine wakes it: a paused or
// stopped player then costs the render thread no wake-ups.
constexpr double idleSecondsBeforeCork = 0.25;
// The host-time mapping follows the stream's timing by this share of the error per block, moving
// at most this fraction of the block's duration (1000 ppm: 10 µs per 512 frames at 48 kHz).
constexpr double slewShare = 1.0 / 16;
constexpr double maximumSlew = 0.001;

void requestRealTimePriority()
{
    sched_param parameter{};
    parameter.sched_priority = 5;
    if (const int error = pthread_setschedparam(pthread_self(), SCHED_FIFO, &parameter); error != 0)
        qCInfo(lcAudioOutput, "real-time priority refused: %s", std::strerror(error));
}

} // namespace

// One playback stream on the output's own mainloop ("tv-render"), whose write callback renders.
struct PulseOutput::Stream {
    PulseConnection& connection;
    RenderSource& source;
    double rate;
    pa_stream* stream = nullptr;
    PulseWait ready;
    bool stopping = false;
    bool priorityRequested = false;
    std::optional<quint32> expectedMove; // sink index of our own move
    float left[RenderSource::maxBlockFrames]{};
    float right[RenderSource::maxBlockFrames]{};
    qint64 framesWritten = 0;
    qint64 idleFrames = 0;
    bool corked = false;
    // Host time of frame position p: origin + p ÷ rate. Provisional from the stream's (re)start
    // until a timing update received since then shows it playing.
    std::optional<double> origin;
    bool followsTiming = false;
    qint64 nextHostTime = 0; // where the last block ended: a new mapping never starts before it
    qint64 timingUpdates = 0;
    qint64 timingUpdatesAtRestart = 0;
    std::atomic<double>& latency; // the output's presentation latency, in seconds
    std::atomic<qint64>& underruns;
    std::atomic<qint64>& hostTimeSteps;
    std::optional<PulseSinkRateWatch> rateWatch;

    Stream(PulseConnection& connection, RenderSource& source, double rate, std::atomic<double>& latency,
           std::atomic<qint64>& underruns, std::atomic<qint64>& hostTimeSteps)
        : connection(connection), source(source), rate(rate), latency(latency), underruns(underruns),
          hostTimeSteps(hostTimeSteps)
    {
    }

    // Throws AudioEngineError.
    void open(const std::optional<quint32>& sinkIndex)
    {
        {
            PulseConnection::Lock lock(connection);
            const pa_sample_spec spec{PA_SAMPLE_FLOAT32NE, uint32_t(std::lround(rate)), 2};
            pa_channel_map map;
            pa_channel_map_init_stereo(&map);
            stream = pa_stream_new(connection.context(), "Tavlen", &spec, &map);
            if (!stream)
                throw AudioEngineError(AudioEngineError::Kind::outputStart,
                                       QString::fromUtf8(pa_strerror(pa_context_errno(connection.context()))));
            pa_stream_set_state_callback(stream, &Stream::stateChanged, this);
            pa_stream_set_write_callback(stream, &Stream::write, this);
            pa_stream_set_moved_callback(stream, &Stream::moved, this);
            pa_stream_set_underflow_callback(
                stream,
                [](pa_stream*, void* data) {
                    auto* self = static_cast<Stream*>(data);
                    self->origin.reset();
                    self->underruns.fetch_add(1);
                },
                this);
            pa_stream_set_latency_update_callback(
                stream, [](pa_stream*, void* data) { ++static_cast<Stream*>(data)->timingUpdates; }, this);
            pa_buffer_attr attributes{};
            attributes.maxlength = uint32_t(-1);
            attributes.tlength = uint32_t(pa_usec_to_bytes(targetLatencyMicros, &spec));
            attributes.prebuf = uint32_t(-1);
            attributes.minreq = uint32_t(RenderSource::maxBlockFrames * frameBytes);
            attributes.fragsize = uint32_t(-1);
            const QByteArray device = sinkIndex ? QByteArray::number(*sinkIndex) : QByteArray();
            const auto flags = pa_stream_flags_t(PA_STREAM_ADJUST_LATENCY | PA_STREAM_INTERPOLATE_TIMING
                                                 | PA_STREAM_AUTO_TIMING_UPDATE);
            if (pa_stream_connect_playback(stream, sinkIndex ? device.constData() : nullptr, &attributes, flags,
                                           nullptr, nullptr)
                < 0) {
                const QString text = QString::fromUtf8(pa_strerror(pa_context_errno(connection.context())));
                closeLocked();
                throw AudioEngineError(AudioEngineError::Kind::outputStart, text);
            }
        }
        ready.waitUntil(std::chrono::steady_clock::now() + PulseConnection::timeout);
        PulseConnection::Lock lock(connection);
        if (pa_stream_get_state(stream) != PA_STREAM_READY) {
            const int code = pa_context_errno(connection.context());
            closeLocked();
            throw AudioEngineError(AudioEngineError::Kind::outputStart,
                                   QString::fromUtf8(pa_strerror(code ? code : PA_ERR_TIMEOUT)));
        }
        rateWatch.emplace(connection, [this] { this->source.outputConfigurationChanged(); });
        rateWatch->watch(pa_stream_get_device_index(stream));
    }

    void close()
    {
        PulseConnection::Lock lock(connection);
        closeLocked();
    }

    void closeLocked()
    {
        if (!stream)
            return;
        stopping = true;
        rateWatch.reset();
        pa_stream_set_state_callback(stream, nullptr, nullptr);
        pa_stream_set_write_callback(stream, nullptr, nullptr);
        pa_stream_set_moved_callback(stream, nullptr, nullptr);
        pa_stream_set_underflow_callback(stream, nullptr, nullptr);
        pa_stream_set_latency_update_callback(stream, nullptr, nullptr);
        pa_stream_disconnect(stream);
        pa_stream_unref(stream);
        stream = nullptr;
    }

    std::optional<quint32> sinkIndex() const
    {
        PulseConnection::Lock lock(connection);
        const uint32_t index = stream ? pa_stream_get_device_index(stream) : PA_INVALID_INDEX;
        if (index == PA_INVALID_INDEX)
            return std::nullopt;
        return index;
    }

    static void stateChanged(pa_stream* stream, void* data)
    {
        auto* self = static_cast<Stream*>(data);
        switch (pa_stream_get_state(stream)) {
        case PA_STREAM_READY:
            if (!self->priorityRequested) {
                self->priorityRequested = true;
                requestRealTimePriority();
            }
            self->ready.finish();
            break;
        case PA_STREAM_FAILED:
        case PA_STREAM_TERMINATED:
            self->ready.finish();
            if (!self->stopping)
                self->source.outputConfigurationChanged();
            break;
        default:
            break;
        }
    }

    static void moved(pa_stream* stream, void* data)
    {
        auto* self = static_cast<Stream*>(data);
        const uint32_t index = pa_stream_get_device_index(stream);
        if (self->rateWatch)
            self->rateWatch->watch(index); // its rate now, whatever our arrival made of it
        if (self->expectedMove && *self->expectedMove == index) {
            self->expectedMove.reset();
            return;
        }
        self->source.outputConfigurationChanged();
    }

    // The render thread: fills what the server asks for, block by block.
    static void write(pa_stream* stream, size_t bytes, void* data)
    {
        auto* self = static_cast<Stream*>(data);
        size_t frames = bytes / frameBytes;
        while (frames > 0) {
            size_t size = std::min<size_t>(frames, RenderSource::maxBlockFrames) * frameBytes;
            void* buffer = nullptr;
            if (pa_stream_begin_write(stream, &buffer, &size) < 0 || !buffer || size < frameBytes)
                return;
            const int count = int(std::min<size_t>(size / frameBytes, RenderSource::maxBlockFrames));
            self->source.render(self->left, self->right, count, self->hostTimeOfNextBlock(count));
            auto* samples = static_cast<float*>(buffer);
            for (int frame = 0; frame < count; ++frame) {
                samples[2 * frame] = self->left[frame];
                samples[2 * frame + 1] = self->right[frame];
            }
            pa_stream_write(stream, buffer, size_t(count) * frameBytes, nullptr, 0, PA_SEEK_RELATIVE);
            self->framesWritten += count;
            frames -= size_t(count);
            self->corkWhenIdle(count);
        }
    }

    // The render thread, after each block.
    void corkWhenIdle(int frames)
    {
        if (!source.isIdle()) {
            idleFrames = 0;
            return;
        }
        idleFrames += frames;
        if (corked || double(idleFrames) < rate * idleSecondsBeforeCork)
            return;
        corked = true;
        if (pa_operation* operation = pa_stream_cork(stream, 1, nullptr, nullptr))
            pa_operation_unref(operation);
    }

    // With the mainloop lock held. Resumes a corked stream; the host-time mapping starts afresh,
    // as after an underrun.
    void wake()
    {
        if (!stream || !corked)
            return;
        corked = false;
        idleFrames = 0;
        origin.reset();
        if (pa_operation* operation = pa_stream_cork(stream, 0, nullptr, nullptr))
            pa_operation_unref(operation);
    }

    // The render thread: the host time of the block about to be written (`frames` frames), from
    // a mapping of the stream position to steady_clock that follows the stream's timing.
    //
    // The stream's interpolated clock tells which position is heard now; a frame is heard its
    // distance from there later, and its host time is that moment less the presentation latency
    // and the sink's own latency (the parts a listener adds back). The mapping is set to that
    // estimate once the stream plays, then moves towards it by a small bounded slew per block, so
    // consecutive blocks advance by frames ÷ rate without the estimate's jitter while drift
    // between the sink's clock and steady_clock is followed. A stream that starts empty (at the
    // start, after it ran dry) is written at once and plays when the sink takes it, which may be
    // much later: until a timing update shows it playing, the mapping is provisional (the first
    // frame one buffer before now). The mapping steps only there, and never back.
    qint64 hostTimeOfNextBlock(int frames)
    {
        const qint64 now = AudioTime::hostTimeOf(std::chrono::steady_clock::now());
        const double positionNanos = double(framesWritten) * 1e9 / rate;
        const pa_buffer_attr* attributes = pa_stream_get_buffer_attr(stream);
        const double bufferNanos = attributes ? double(attributes->tlength) / frameBytes * 1e9 / rate : 0;
        const pa_timing_info* timing = pa_stream_get_timing_info(stream);
        const double transportNanos = timing ? double(timing->transport_usec) * 1e3 : 0;
        latency.store((bufferNanos + transportNanos) / 1e9, std::memory_order_relaxed);

        const auto stepTo = [&](double firstFrameHostTime) {
            origin = std::max(firstFrameHostTime, double(nextHostTime)) - positionNanos;
            hostTimeSteps.fetch_add(1, std::memory_order_relaxed);
        };
        if (!origin) {
            stepTo(double(now) - bufferNanos);
            followsTiming = false;
            timingUpdatesAtRestart = timingUpdates;
        } else if (pa_usec_t heard = 0; timingUpdates > timingUpdatesAtRestart && timing && timing->playing
                   && !timing->read_index_corrupt && pa_stream_get_time(stream, &heard) == 0) {
            // Where the block lands in the stream: its write index (the server may have moved it
            // after an underrun), else as many frames as were written.
            const double landsAtNanos = timing->write_index_corrupt
                ? positionNanos
                : double(timing->write_index) / frameBytes * 1e9 / rate;
            const double estimate = double(now) + landsAtNanos - double(heard) * 1e3 - bufferNanos - transportNanos
                - double(timing->sink_usec) * 1e3;
            if (!followsTiming) {
                stepTo(estimate);
                followsTiming = true;
            } else {
                const double limit = double(frames) * 1e9 / rate * maximumSlew;
                *origin += std::clamp((estimate - (*origin + positionNanos)) * slewShare, -limit, limit);
            }
        }
        const qint64 hostTime = qint64(std::llround(*origin + positionNanos));
        nextHostTime = hostTime + qint64(std::llround(double(frames) * 1e9 / rate));
        return hostTime;
    }
};

PulseOutput::PulseOutput(QByteArray server) : server_(std::move(server)) {}

PulseOutput::~PulseOutput()
{
    stop();
}

PulseConnection& PulseOutput::connection()
{
    if (!connection_ || !connection_->isGood()) {
        stop();
        connection_.reset();
        connection_ = std::make_unique<PulseConnection>(server_, "tv-render");
    }
    return *connection_;
}

double PulseOutput::deviceSampleRate() const
{
    try {
        auto& self = const_cast<PulseOutput&>(*this);
        PulseConnection& connection = self.connection();
        std::optional<SinkFacts> sink;
        if (const auto device = boundDevice())
            sink = PulseQueries::sinkByIndex(connection, *device - 1);
        else if (const auto name = PulseQueries::defaultSinkName(connection))
            sink = PulseQueries::sinkByName(connection, *name);
        const double rate = sink ? double(sink->sampleRate) : 0;
        return rate >= lowestRate && rate <= highestRate ? rate : 0;
    } catch (const PulseError&) {
        return 0;
    }
}

void PulseOutput::start(double sampleRate, RenderSource& source)
{
    stop();
    try {
        PulseConnection& pulse = connection();
        auto stream = std::make_unique<Stream>(pulse, source, sampleRate, latencySeconds_, underruns_, hostTimeSteps_);
        stream->open(chosenDevice_ ? std::optional<quint32>(*chosenDevice_ - 1) : std::nullopt);
        stream_ = std::move(stream);
    } catch (const PulseError& error) {
        throw AudioEngineError(AudioEngineError::Kind::outputStart, error.description());
    }
}

void PulseOutput::stop()
{
    if (stream_) {
        stream_->close();
        stream_.reset();
    }
    // The stream's callbacks have ended: nothing publishes a latency after this.
    latencySeconds_.store(0, std::memory_order_relaxed);
}

void PulseOutput::wake()
{
    if (!stream_)
        return;
    PulseConnection::Lock lock(stream_->connection);
    stream_->wake();
}

double PulseOutput::presentationLatency() const
{
    return latencySeconds_.load(std::memory_order_relaxed);
}

std::optional<quint32> PulseOutput::boundDevice() const
{
    if (stream_) {
        if (const auto index = stream_->sinkIndex())
            return *index + 1;
    }
    return chosenDevice_;
}

void PulseOutput::bindDevice(quint32 device)
{
    const auto fail = [](const QString& text) { throw AudioCoreError::outputDevice(Support::PlainError(text)); };
    if (!stream_) {
        try {
            if (device == 0 || !PulseQueries::sinkByIndex(connection(), device - 1))
                fail(QString::fromUtf8(pa_strerror(PA_ERR_NOENTITY)));
        } catch (const PulseError& error) {
            fail(error.description());
        }
        chosenDevice_ = device;
        return;
    }
    if (boundDevice() == device)
        return;
    Stream& stream = *stream_;
    {
        PulseConnection::Lock lock(stream.connection);
        stream.expectedMove = device - 1;
    }
    const bool moved = device != 0
        && stream.connection.succeeds([&](PulseConnection::SuccessCallback callback, void* data) {
               return pa_context_move_sink_input_by_index(stream.connection.context(), pa_stream_get_index(stream.stream),
                                                          device - 1, callback, data);
           });
    if (moved) {
        chosenDevice_ = device;
        return;
    }
    const QString reason = device == 0 ? QString::fromUtf8(pa_strerror(PA_ERR_NOENTITY))
                                       : QString::fromUtf8(stream.connection.lastError());
    qCWarning(lcAudioOutput, "setDeviceID failed (%s); trying the AudioUnit property", qUtf8Printable(reason));
    // Reconnect the stream to that sink.
    RenderSource& source = stream.source;
    const double rate = stream.rate;
    const std::optional<quint32> previous = chosenDevice_;
    chosenDevice_ = device;
    try {
        start(rate, source);
    } catch (const AudioEngineError& error) {
        chosenDevice_ = previous;
        try {
            start(rate, source); // back where it played
        } catch (const AudioEngineError&) {
            source.outputConfigurationChanged();
        }
        fail(error.description());
    }
}

} // namespace AudioCore
