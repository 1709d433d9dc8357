/*
 * Holds the playback state shared by the engine's nodes, split across three sides. Control calls
 * take control_, update their own copy of each setting and push an EngineMessage onto commands_.
 * The render thread pops those at the start of each block, mixes the scheduled items, applies pan,
 * equalizer, volume and tap, and publishes its timeline under a sequence counter. Spent messages
 * go onto retired_. deliverCallbacks frees them and runs their handlers, on the callback thread
 * or, in manual rendering or after shutdown, on the calling thread.
 */
#include "AudioCore/Engine/EngineCore.h"

#include "AudioCore/Engine/AudioEngineError.h"
#include "AudioCore/Engine/DecodeWorker.h"
#include "AudioCore/Engine/EngineMessage.h"
#include "AudioCore/Engine/OutputBackend.h"
#include "AudioCore/Engine/PcmBuffer.h"
#include "AudioCore/Engine/RenderThreadMark.h"
#include "AudioCore/Engine/SampleRing.h"
#include "AudioCore/Engine/SegmentStream.h"

#include "AudioCore/AudioOutputLog.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <pthread.h>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif



namespace AudioCore {

namespace {

// Flushes denormals to zero (FTZ and DAZ) while the render function runs.
class DenormalsOff {
public:
    DenormalsOff()
    {
#if defined(__SSE__)
        // Saves the caller's control register so the destructor puts it back and the mode does not
        // outlast the render call.
        saved_ = _mm_getcsr();
        _mm_setcsr(saved_ | 0x8040);
#endif
    }
    ~DenormalsOff()
    {
#if defined(__SSE__)
        _mm_setcsr(saved_);
#endif
    }

private:
    unsigned saved_ = 0;
};

class RenderMark {
public:
    // Sets insideRenderFunction for exactly the span of render(), including an early exit, because
    // the destructor clears it.
    RenderMark() { insideRenderFunction = true; }
    ~RenderMark() { insideRenderFunction = false; }
};

// Multiplies by a gain that moves linearly from `from` to `to` over the block.
void ramp(float* samples, int frames, float from, float to)
{
    // Equal gains need no ramp, and a gain of exactly 1 skips the multiply.
    if (from == to) {
        if (from != 1.0f) {
            for (int frame = 0; frame < frames; ++frame)
                samples[frame] *= from;
        }
        return;
    }
    // Example: from 0.5 to 1 over 4 frames gives a step of 0.125 and gains 0.625, 0.75, 0.875,
    // 1.0. The last frame reaches `to` exactly, ready for the next block.
    const float step = (to - from) / float(frames);
    for (int frame = 0; frame < frames; ++frame)
        samples[frame] *= from + step * float(frame + 1);
}

float leftGain(float pan)
{
    // Pan only attenuates the far side. At pan -0.5 the left gain is min(1, 1.5) = 1 and the right
    // gain is min(1, 0.5) = 0.5; at 0 both are 1.
    return std::min(1.0f, 1.0f - pan);
}

float rightGain(float pan)
{
    return std::min(1.0f, 1.0f + pan);
}

} // namespace

// Render-side state. While the output runs, only the render thread touches it. While stopped,
// control calls change it under control_, because send() applies messages directly.
struct EngineCore::RenderState {
    double rate = 0;
    bool playing = false;
    bool fresh = true; // stopped: the next start is a start from node time 0
    // A host time still to be turned into a node time at the next block.
    std::optional<qint64> startHostTime;
    // Frames on the node's timeline. A negative value counts the silence left before a timed
    // start.
    qint64 nodeTime = 0;
    qint64 engineTime = 0;
    // A singly linked list of scheduled items through nextScheduled; head plays first.
    ItemMessage* head = nullptr;
    ItemMessage* tail = nullptr;
    float volume = 1;
    // The gain the last block ended on, so the next block ramps from it to volume.
    float appliedVolume = 1;
    float pan = 0;
    float appliedPan = 0;
    EqualizerMessage* equalizer = nullptr;
    EqualizerFilter filter;
    TapMessage* tap = nullptr;
    bool retiredSomething = false;
};

// The render thread's timeline, published after each block under a sequence counter.
struct EngineCore::Published {
    std::atomic<quint64> sequence{0};
    std::atomic<bool> valid{false};
    std::atomic<qint64> engineTime{0};
    std::atomic<qint64> hostTime{0};
    std::atomic<double> rate{0};
    std::atomic<qint64> nodeTime{0};
    std::atomic<quint64> stopCount{0};
    std::atomic<bool> nodePlaying{false};

    struct Snapshot {
        bool valid;
        qint64 engineTime;
        qint64 hostTime;
        double rate;
        qint64 nodeTime;
        quint64 stopCount;
        bool nodePlaying;
    };

    // The counter is odd while the fields change and even afterwards. A reader that sees an odd
    // value, or a different value after reading, retries.
    void write(const Snapshot& snapshot)
    {
        const quint64 start = sequence.load(std::memory_order_relaxed);
        sequence.store(start + 1, std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_release);
        valid.store(snapshot.valid, std::memory_order_relaxed);
        engineTime.store(snapshot.engineTime, std::memory_order_relaxed);
        hostTime.store(snapshot.hostTime, std::memory_order_relaxed);
        rate.store(snapshot.rate, std::memory_order_relaxed);
        nodeTime.store(snapshot.nodeTime, std::memory_order_relaxed);
        stopCount.store(snapshot.stopCount, std::memory_order_relaxed);
        nodePlaying.store(snapshot.nodePlaying, std::memory_order_relaxed);
        sequence.store(start + 2, std::memory_order_release);
    }

    Snapshot read() const
    {
        // Retries until it has read a complete snapshot between two equal, even counter values.
        for (;;) {
            const quint64 before = sequence.load(std::memory_order_acquire);
            Snapshot snapshot{valid.load(std::memory_order_relaxed), engineTime.load(std::memory_order_relaxed),
                              hostTime.load(std::memory_order_relaxed), rate.load(std::memory_order_relaxed),
                              nodeTime.load(std::memory_order_relaxed), stopCount.load(std::memory_order_relaxed),
                              nodePlaying.load(std::memory_order_relaxed)};
            std::atomic_thread_fence(std::memory_order_acquire);
            if (!(before & 1) && sequence.load(std::memory_order_relaxed) == before)
                return snapshot;
        }
    }
};

EngineCore::EngineCore(OutputBackend& output, std::function<void()> configurationChanged)
    : output_(output),
      configurationChanged_(std::move(configurationChanged)),
      manual_(output.isManualRendering()),
      render_(std::make_unique<RenderState>()),
      published_(std::make_unique<Published>())
{
    // The worker calls this on its own thread whenever a segment's decoder has ended.
    worker_ = std::make_unique<DecodeWorker>([this](const std::shared_ptr<SegmentStream>& segment) {
        segmentDecoded(segment);
    });
    if (!manual_) {
        callbackThread_ = std::thread([this] {
            pthread_setname_np(pthread_self(), "tv-engine-cb");
            runCallbackThread();
        });
    }
}

EngineCore::~EngineCore()
{
    shutDown();
}

void EngineCore::shutDown()
{
    {
        std::lock_guard lock(control_);
        // Repeated calls return here, so the engine destructor and this class's destructor can
        // both call it.
        if (shutDown_)
            return;
        if (running_) {
            // The output stops first, so the render thread is done with render_ before this thread
            // changes it.
            output_.stop();
            running_ = false;
        }
        shutDown_ = true;
        // Queued messages are applied first, so items still in the queue join the list and are
        // cancelled and retired with the rest, and their handlers fire.
        applyPending();
        retireAllItems();
        if (render_->equalizer)
            retire(std::exchange(render_->equalizer, nullptr));
        if (render_->tap)
            retire(std::exchange(render_->tap, nullptr));
        playing_ = false;
    }
    // Destroying the worker joins the decode thread, so no segment is decoded or reported after
    // this.
    worker_.reset();
    callbackQuit_.store(true);
    if (callbackThread_.joinable()) {
        // Bumps the counter so a sleeping callback thread wakes and sees callbackQuit_.
        callbackWakeups_.fetch_add(1);
        callbackWakeups_.notify_one();
        callbackThread_.join();
    }
    // Whatever was retired after the callback thread's last pass is delivered on this thread.
    deliverCallbacks();
}

// Control side -----------------------------------------------------------------------------

void EngineCore::send(EngineMessage* message)
{
    // Callers hold control_. While running, the render thread takes the message at its next block,
    // and wake() nudges the output to render that block.
    commands_.push(message);
    if (running_)
        output_.wake();
    // Nothing renders, so this thread applies the queue itself.
    if (!running_) {
        applyPending();
        // Nothing plays: no ramp towards the new values.
        render_->appliedVolume = render_->volume;
        render_->appliedPan = render_->pan;
    }
}

void EngineCore::afterControl()
{
    // In manual rendering the callback thread never exists, and after shutdown it has been joined,
    // so callbacks run on this thread.
    if (manual_ || shutDown_) {
        deliverCallbacks();
    } else {
        callbackWakeups_.fetch_add(1, std::memory_order_release);
        callbackWakeups_.notify_one();
    }
}

void EngineCore::setProcessingRate(double sampleRate)
{
    {
        std::lock_guard lock(control_);
        // The rate is fixed while running. A rate that is not positive, or that equals the current
        // one, is ignored.
        if (running_ || !(sampleRate > 0) || sampleRate == rate_)
            return;
        rate_ = sampleRate;
        render_->rate = sampleRate;
        // The filter state belongs to the old rate. The equalizer is redesigned for the new rate
        // and sent again.
        render_->filter.reset();
        republishEqualizer();
    }
    afterControl();
}

double EngineCore::processingRate() const
{
    std::lock_guard lock(control_);
    return rate_;
}

bool EngineCore::isRunning() const
{
    std::lock_guard lock(control_);
    return running_;
}

void EngineCore::start()
{
    std::lock_guard lock(control_);
    if (running_ || shutDown_)
        return;
    // A rate is set only by a connection, so a rate of 0 means nothing was connected.
    if (!(rate_ > 0))
        throw AudioEngineError(AudioEngineError::Kind::notConnected, QStringLiteral("The player node is not connected."));
    applyPending();
    // Engine time restarts at 0 on each start, but node time is kept.
    render_->engineTime = 0;
    // Marked invalid until the first block publishes, so lastRenderTime and reading return nothing
    // until then.
    published_->write({false, 0, 0, rate_, render_->nodeTime, stopCount_.load(), false});
    output_.start(rate_, *this);
    // Set only after output_.start returns, so a start that throws leaves the core stopped.
    running_ = true;
}

void EngineCore::stop()
{
    {
        std::lock_guard lock(control_);
        if (!running_)
            return;
        output_.stop();
        running_ = false;
        // A new stop count makes snapshots taken before this stop differ from stopCount_, so
        // reading() and playerTime ignore them.
        stopCount_.fetch_add(1);
        applyPending();
        published_->write({false, 0, 0, rate_, render_->nodeTime, stopCount_.load(), false});
    }
    afterControl();
}

void EngineCore::schedule(std::unique_ptr<ItemMessage> item, std::optional<quint64> stopCount)
{
    {
        std::lock_guard lock(control_);
        // An item scheduled against a stop count older than the current one is dropped but still
        // retired, so its handler runs. Example: captured count 3, a stop since then made it 4, so
        // 3 < 4.
        if (shutDown_ || (stopCount && *stopCount < stopCount_.load())) {
            if (item->segment)
                item->segment->cancel();
            retired_.push(item.release());
        } else {
            send(item.release());
        }
    }
    afterControl();
}

void EngineCore::scheduleSegment(int descriptor, const AVInputFormat* format, int streamIndex, qint64 startFrame,
                                 qint64 frameCount, CompletionType type, PlayerNode::CompletionHandler handler,
                                 PlayerNode::LengthHandler lengthHandler)
{
    auto item = std::make_unique<ItemMessage>();
    item->completionType = type;
    item->handler = std::move(handler);
    // Decodes at the processing rate current at scheduling time.
    item->segment = std::make_shared<SegmentStream>(descriptor, format, streamIndex, startFrame, frameCount,
                                                    processingRate(), std::move(lengthHandler));
    // Registered with the worker before scheduling, so decoding can prefill while earlier items
    // play. If schedule() drops the item, it cancels the segment.
    worker_->add(item->segment);
    schedule(std::move(item), std::nullopt);
}

void EngineCore::play(std::optional<qint64> hostTime)
{
    {
        std::lock_guard lock(control_);
        if (shutDown_)
            return;
        auto* message = new EngineMessage(hostTime ? EngineMessage::Kind::playAt : EngineMessage::Kind::play);
        message->startHostTime = hostTime.value_or(0);
        // The control side reports playing at once; the render state follows at the next block.
        playing_ = true;
        send(message);
    }
    afterControl();
}

void EngineCore::pause()
{
    {
        std::lock_guard lock(control_);
        if (shutDown_)
            return;
        playing_ = false;
        send(new EngineMessage(EngineMessage::Kind::pause));
    }
    afterControl();
}

void EngineCore::stopNode()
{
    {
        std::lock_guard lock(control_);
        if (shutDown_)
            return;
        playing_ = false;
        // Raised here, before the render thread applies the stop, so snapshots from the old
        // timeline are rejected at once.
        stopCount_.fetch_add(1);
        send(new EngineMessage(EngineMessage::Kind::stop));
    }
    afterControl();
}

bool EngineCore::isPlaying() const
{
    return playing_.load();
}

quint64 EngineCore::stopCount() const
{
    return stopCount_.load();
}

float EngineCore::pan() const
{
    std::lock_guard lock(control_);
    return pan_;
}

void EngineCore::setPan(float pan)
{
    // Non-finite values are ignored; others are clamped to -1...1.
    if (!std::isfinite(pan))
        return;
    {
        std::lock_guard lock(control_);
        if (shutDown_)
            return;
        pan_ = std::clamp(pan, -1.0f, 1.0f);
        auto* message = new EngineMessage(EngineMessage::Kind::pan);
        message->value = pan_;
        send(message);
    }
    afterControl();
}

float EngineCore::volume() const
{
    std::lock_guard lock(control_);
    return volume_;
}

void EngineCore::setVolume(float volume)
{
    // Non-finite values are ignored; others are clamped to 0...1.
    if (!std::isfinite(volume))
        return;
    {
        std::lock_guard lock(control_);
        if (shutDown_)
            return;
        volume_ = std::clamp(volume, 0.0f, 1.0f);
        auto* message = new EngineMessage(EngineMessage::Kind::volume);
        message->value = volume_;
        send(message);
    }
    afterControl();
}

std::optional<AudioTime> EngineCore::lastRenderTime() const
{
    const Published::Snapshot snapshot = published_->read();
    // Invalid until the first block after start, and ignored once the engine has stopped.
    if (!snapshot.valid || !isRunning())
        return std::nullopt;
    return AudioTime::from(snapshot.engineTime, snapshot.rate, snapshot.hostTime);
}

std::optional<AudioTime> EngineCore::playerTime(const AudioTime& nodeTime) const
{
    if (!playing_.load() || !nodeTime.isSampleTimeValid())
        return std::nullopt;
    const Published::Snapshot snapshot = published_->read();
    const double rate = snapshot.rate > 0 ? snapshot.rate : processingRate();
    if (!snapshot.valid || snapshot.stopCount != stopCount_.load())
        return AudioTime::fromSampleTime(0, rate); // the render thread has not caught up yet
    // Maps an engine sample time onto node time through the last block. Example: node time 1000 at
    // engine time 5000, asked for 5480, gives 1480.
    return AudioTime::fromSampleTime(snapshot.nodeTime + (nodeTime.sampleTime - snapshot.engineTime), rate);
}

std::optional<PlayerNode::Reading> EngineCore::reading() const
{
    const Published::Snapshot snapshot = published_->read();
    // A snapshot from before the latest stop (of the node or the engine) describes a timeline
    // that no longer exists; a negative node time is the silence before a timed start.
    if (!snapshot.valid || !isRunning() || !snapshot.nodePlaying || snapshot.stopCount != stopCount_.load()
        || snapshot.nodeTime < 0)
        return std::nullopt;
    return PlayerNode::Reading{snapshot.nodeTime, AudioTime::from(snapshot.engineTime, snapshot.rate, snapshot.hostTime)};
}

qint64 EngineCore::starvedFrames() const
{
    return starved_.load(std::memory_order_relaxed);
}

void EngineCore::setEqualizer(const std::array<EQFilterParameters, EqualizerUnit::numberOfBands>& bands,
                              float globalGain, bool bypass)
{
    {
        std::lock_guard lock(control_);
        if (shutDown_)
            return;
        bands_ = bands;
        globalGain_ = globalGain;
        bypass_ = bypass;
        republishEqualizer();
    }
    afterControl();
}

void EngineCore::republishEqualizer()
{
    // Coefficients are designed on this thread at the current rate; the render thread only swaps
    // in the finished message.
    send(new EqualizerMessage(EqualizerCoefficients::design(bands_, globalGain_, bypass_, rate_)));
}

void EngineCore::installTap(std::function<void(const float* const*, int, qint64)> block)
{
    {
        std::lock_guard lock(control_);
        if (shutDown_)
            return;
        send(new TapMessage(std::move(block)));
    }
    afterControl();
}

void EngineCore::removeTap()
{
    quint32 generation = 0;
    bool wait = false;
    {
        std::lock_guard lock(control_);
        if (shutDown_)
            return;
        // Each removal gets a new generation. The render thread stores the generation it applied
        // in tapApplied_.
        generation = tapGeneration_.fetch_add(1) + 1;
        auto* message = new EngineMessage(EngineMessage::Kind::removeTap);
        message->tapGeneration = generation;
        send(message);
        // Waiting makes sense only when a render thread exists. Stopped or in manual rendering,
        // send() has already applied the removal or the next pump will.
        wait = running_ && !manual_;
    }
    afterControl();
    // The render thread lets go of the block at its next block; wait for that, bounded.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    // Polls every 200 µs until the removal is applied, a second has passed, or the engine stops.
    while (wait && tapApplied_.load() < generation && std::chrono::steady_clock::now() < deadline && isRunning())
        std::this_thread::sleep_for(std::chrono::microseconds(200));
}

// Render side ------------------------------------------------------------------------------

void EngineCore::applyPending()
{
    // Runs on the render thread at the start of a block, or on a control thread under control_
    // while stopped.
    while (QueueLink* link = commands_.pop())
        apply(static_cast<EngineMessage*>(link));
}

void EngineCore::apply(EngineMessage* message)
{
    RenderState& state = *render_;
    using Kind = EngineMessage::Kind;
    switch (message->kind) {
    case Kind::item: {
        auto* item = static_cast<ItemMessage*>(message);
        // Items are kept, not retired, and appended at the tail, so they play in scheduling order.
        item->nextScheduled = nullptr;
        if (state.tail)
            state.tail->nextScheduled = item;
        else
            state.head = item;
        state.tail = item;
        return;
    }
    case Kind::play:
        state.playing = true;
        state.fresh = false;
        // A plain play cancels any timed start still pending and starts at once.
        state.startHostTime.reset();
        break;
    case Kind::playAt:
        // Ignored while already playing. The host time is used only from a fresh state, after a
        // stop or a pause that cancelled a timed start; otherwise the node resumes at once.
        if (!state.playing) {
            if (state.fresh)
                state.startHostTime = message->startHostTime;
            state.playing = true;
            state.fresh = false;
        }
        break;
    case Kind::pause:
        state.playing = false;
        // A pause before a timed start began cancels it and restores the fresh state, so a later
        // playAt can set a new time.
        if (state.startHostTime) {
            state.startHostTime.reset();
            state.fresh = true;
        }
        break;
    case Kind::stop:
        state.playing = false;
        state.fresh = true;
        state.startHostTime.reset();
        // Node time returns to 0, and every queued item is cancelled and retired, so its handler
        // fires.
        state.nodeTime = 0;
        retireAllItems();
        break;
    case Kind::volume:
        state.volume = message->value;
        break;
    case Kind::pan:
        state.pan = message->value;
        break;
    case Kind::equalizer:
        if (state.equalizer)
            retire(state.equalizer);
        state.equalizer = static_cast<EqualizerMessage*>(message);
        return;
    case Kind::installTap:
        if (state.tap)
            retire(state.tap);
        state.tap = static_cast<TapMessage*>(message);
        return;
    case Kind::removeTap:
        if (state.tap)
            retire(std::exchange(state.tap, nullptr));
        // Publishes which removal has been applied, for removeTap's wait.
        tapApplied_.store(message->tapGeneration);
        break;
    }
    // Every other message is done once applied and goes to the callback side to be freed.
    retire(message);
}

void EngineCore::retire(EngineMessage* message)
{
    retired_.push(message);
    // Makes render() wake the callback thread at the end of the block.
    render_->retiredSomething = true;
}

void EngineCore::retireAllItems()
{
    RenderState& state = *render_;
    while (ItemMessage* item = state.head) {
        state.head = item->nextScheduled;
        if (item->segment)
            item->segment->cancel();
        // Handlers of cancelled items still run when their messages are delivered.
        retire(item);
    }
    state.tail = nullptr;
}

// Order per block: apply messages, fill from the node, pan, equalizer, volume, tap, then advance
// engine time.
void EngineCore::render(float* left, float* right, int frames, qint64 hostTime) noexcept
{
    const RenderMark mark;
    const DenormalsOff denormalsOff;
    RenderState& state = *render_;
    applyPending();

    renderNode(left, right, frames, hostTime);

    // Pan moves over the block from the last applied value, so a change does not jump.
    ramp(left, frames, leftGain(state.appliedPan), leftGain(state.pan));
    ramp(right, frames, rightGain(state.appliedPan), rightGain(state.pan));
    state.appliedPan = state.pan;
    if (state.equalizer)
        state.filter.process(state.equalizer->coefficients, left, right, frames);
    ramp(left, frames, state.appliedVolume, state.volume);
    ramp(right, frames, state.appliedVolume, state.volume);
    state.appliedVolume = state.volume;
    if (state.tap && state.tap->block) {
        const float* const channels[2] = {left, right};
        state.tap->block(channels, 2, frames);
    }

    state.engineTime += frames;
    // The callback thread is woken once per block, and only when something was retired; notify
    // takes no lock.
    if (state.retiredSomething) {
        state.retiredSomething = false;
        callbackWakeups_.fetch_add(1, std::memory_order_release);
        callbackWakeups_.notify_one();
    }
}

bool EngineCore::isIdle() const noexcept
{
    return !render_->playing;
}

void EngineCore::renderNode(float* left, float* right, int frames, qint64 hostTime)
{
    RenderState& state = *render_;
    // Zeroed first, so any frame the node leaves unfilled, such as a stall or a gap, is silence.
    std::memset(left, 0, size_t(frames) * sizeof(float));
    std::memset(right, 0, size_t(frames) * sizeof(float));
    if (state.startHostTime && state.rate > 0) {
        // Example: at 48000 Hz, a start 10 ms after this block's host time gives an offset of 480
        // and node time -480, so 480 silent frames come first. A start in the past gives 0, with
        // no catching up.
        const double offset = double(*state.startHostTime - hostTime) * state.rate / 1e9;
        state.nodeTime = offset > 0 ? -qint64(std::llround(offset)) : 0;
        state.startHostTime.reset();
    }
    // Published before the node advances, so the snapshot pairs this block's host time with the
    // node time of its first frame.
    publish(hostTime, true);
    if (!state.playing)
        return;

    int position = 0;
    bool wokeWorker = false;
    // Host time of the frame at position `at` in this block.
    const auto endHostTime = [&](int at) { return hostTime + qint64(std::llround(double(at) * 1e9 / state.rate)); };
    while (position < frames) {
        const int rest = frames - position;
        if (state.nodeTime < 0) {
            const int silent = int(std::min<qint64>(-state.nodeTime, rest));
            state.nodeTime += silent;
            position += silent;
            continue;
        }
        ItemMessage* item = state.head;
        if (!item) {
            // With nothing scheduled, the node's timeline still advances through silence.
            state.nodeTime += rest;
            break;
        }
        // An item with a start time waits until node time reaches it. The time is cleared once
        // reached, so it applies only once.
        if (item->at && *item->at > state.nodeTime) {
            const int silent = int(std::min<qint64>(*item->at - state.nodeTime, rest));
            state.nodeTime += silent;
            position += silent;
            continue;
        }
        item->at.reset();
        bool finished = false;
        if (item->buffer) {
            const PcmBuffer& buffer = *item->buffer;
            const qint64 count = std::min<qint64>(qint64(buffer.frameLength()) - item->consumed, rest);
            if (count > 0 && buffer.channelCount() > 0) {
                const float* source = buffer.channelData(0) + item->consumed;
                std::memcpy(left + position, source, size_t(count) * sizeof(float));
                // A mono buffer is copied to both channels.
                if (buffer.channelCount() > 1)
                    source = buffer.channelData(1) + item->consumed;
                std::memcpy(right + position, source, size_t(count) * sizeof(float));
            }
            const qint64 taken = std::max<qint64>(count, 0);
            item->consumed += taken;
            state.nodeTime += taken;
            position += int(taken);
            finished = item->consumed >= qint64(buffer.frameLength());
        } else if (item->segment) {
            SegmentStream& segment = *item->segment;
            // Read before the ring is drained. A decoder that ends during this read is seen by the
            // next block.
            const bool decoded = segment.isFinished();
            SampleRing* ring = segment.ring();
            const qint64 taken = ring ? ring->read(left + position, right + position, rest) : 0;
            item->consumed += taken;
            state.nodeTime += taken;
            position += int(taken);
            // The decoder is woken at most once per block, after frames were taken, so it refills
            // the ring.
            if (taken > 0 && !decoded && !wokeWorker) {
                worker_->wake();
                wokeWorker = true;
            }
            // A segment ends only when its decoder has finished and its ring is empty.
            if (decoded && ring && ring->readable() == 0) {
                finished = true;
            } else if (taken < rest) {
                // Not decoded yet: hold the timeline; the rest of the block is silence.
                starved_.fetch_add(frames - position, std::memory_order_relaxed);
                break;
            }
        } else {
            finished = true;
        }
        if (finished) {
            state.head = item->nextScheduled;
            if (!state.head)
                state.tail = nullptr;
            // Host time just after the item's last frame, used in deliver() to wait until it has
            // been heard.
            item->endHostTime = endHostTime(position);
            retire(item);
        }
    }
}

void EngineCore::publish(qint64 hostTime, bool running)
{
    const RenderState& state = *render_;
    published_->write(
        {running, state.engineTime, hostTime, state.rate, state.nodeTime, stopCount_.load(), state.playing});
}

bool EngineCore::waitUntilRenderable(int frames, std::chrono::nanoseconds timeout)
{
    applyPending();
    const auto ready = [&] {
        const RenderState& state = *render_;
        if (!state.playing)
            return true;
        // Example: node time -100 and 512 frames leave 412 frames to find, starting from node time
        // 0.
        qint64 time = std::min<qint64>(state.nodeTime, 0);
        qint64 needed = frames + time; // the silence before a timed start needs nothing
        time = std::max<qint64>(state.nodeTime, 0);
        for (const ItemMessage* item = state.head; item && needed > 0; item = item->nextScheduled) {
            // A gap before an item's start time is silence and needs no data.
            if (item->at && *item->at > time) {
                const qint64 silent = std::min(*item->at - time, needed);
                needed -= silent;
                time += silent;
                if (needed <= 0)
                    break;
            }
            qint64 available = 0;
            if (item->buffer) {
                available = qint64(item->buffer->frameLength()) - item->consumed;
            } else if (item->segment) {
                const bool decoded = item->segment->isFinished();
                const SampleRing* ring = item->segment->ring();
                // A segment without a ring yet has nothing to give.
                if (!ring)
                    return false;
                available = ring->readable();
                // A block that takes the last frame in the ring must also see that the decoder
                // has ended, or it keeps the segment for a later block and its completion
                // arrives a pump late.
                if (available <= needed && !decoded)
                    return false;
            }
            needed -= available;
            time += available;
        }
        return true;
    };
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // Progress is read before the check, so progress made between the check and the wait ends the
    // wait instead of being missed.
    for (;;) {
        const quint64 seen = worker_->progress();
        if (ready())
            return true;
        // On timeout, one last check decides.
        if (!worker_->waitForProgress(seen, deadline))
            return ready();
    }
}

// Callback side ----------------------------------------------------------------------------

void EngineCore::segmentDecoded(const std::shared_ptr<SegmentStream>& segment)
{
    // Runs on the decode thread. Lengths are queued and reported on the callback side.
    if (!segment->failure().isEmpty())
        qCInfo(lcAudioOutput).noquote() << "segment ended early:" << QString::fromUtf8(segment->failure());
    {
        std::lock_guard lock(decodedMutex_);
        decoded_.push_back(segment);
    }
    // In manual rendering there is no thread to wake; the next control call delivers.
    if (!manual_) {
        callbackWakeups_.fetch_add(1, std::memory_order_release);
        callbackWakeups_.notify_one();
    }
}

void EngineCore::deliverCallbacks()
{
    // A handler that calls a control method reaches this function again on the same thread; that
    // call returns and the outer loop delivers instead.
    static thread_local bool delivering = false;
    if (delivering)
        return; // a handler's own control call: the outer loop delivers what follows
    // Serialises the callback thread with control threads that deliver directly.
    std::lock_guard lock(deliverMutex_);
    delivering = true;
    for (;;) {
        std::vector<std::shared_ptr<SegmentStream>> decoded;
        {
            std::lock_guard decodedLock(decodedMutex_);
            decoded.swap(decoded_);
        }
        // Lengths that are ready are reported before each retired message, so a segment's length
        // arrives before its completion.
        for (const auto& segment : decoded)
            segment->deliverLength();
        decoded.clear();
        QueueLink* link = retired_.pop();
        if (!link)
            break;
        deliver(static_cast<EngineMessage*>(link));
    }
    delivering = false;
}

void EngineCore::deliver(EngineMessage* message)
{
    // Every retired message is freed here; only items have handlers.
    std::unique_ptr<EngineMessage> owned(message);
    if (message->kind != EngineMessage::Kind::item)
        return;
    auto* item = static_cast<ItemMessage*>(message);
    if (item->segment)
        item->segment->deliverLength();
    // For dataPlayedBack, waits until the last frame should have been heard, but no longer than
    // the latency plus 100 ms from now. The wait is skipped during shutdown and when playback does
    // not trail rendering.
    if (!callbackQuit_.load() && item->completionType == CompletionType::dataPlayedBack && item->endHostTime != 0
        && output_.playbackTrailsRendering()) {
        // The last frame is heard once it has passed the output's latency. Handed over just after
        // it was rendered, so no later than that latency (and a little slack) from now.
        const auto latency = std::chrono::nanoseconds(qint64(output_.presentationLatency() * 1e9));
        const auto due = AudioTime::timePointOf(item->endHostTime) + latency;
        const auto bound = std::chrono::steady_clock::now() + latency + std::chrono::milliseconds(100);
        std::this_thread::sleep_until(std::min(due, bound));
    }
    if (item->handler)
        item->handler();
}

void EngineCore::runCallbackThread()
{
    for (;;) {
        // Read before delivering, so a wake during delivery makes the wait return at once.
        const quint32 seen = callbackWakeups_.load(std::memory_order_acquire);
        deliverCallbacks();
        if (callbackQuit_.load())
            break;
        callbackWakeups_.wait(seen, std::memory_order_acquire);
    }
    // One final drain after quit, for messages retired during the last pass.
    deliverCallbacks();
}

void EngineCore::outputConfigurationChanged()
{
    // Calls the callback given at construction, which AudioEngine posts to its own thread.
    if (configurationChanged_)
        configurationChanged_();
}

} // namespace AudioCore
