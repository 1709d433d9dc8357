// The engine's shared heart, behind AudioEngine and its nodes. Control operations serialize on
// one mutex and reach the render side through a lock-free queue, applied at the start of the
// next block (at once, by the calling thread, while nothing renders). The render function runs
// the node (rings, buffers, timeline, pan), the equalizer, the volume and the tap, and hands
// everything it is done with to the callback side, which frees it and runs the handlers: the
// thread "tv-engine-cb", or the pumping test thread in manual rendering.
#pragma once

#include "AudioCore/Engine/AudioTime.h"
#include "AudioCore/Engine/EqualizerCoefficients.h"
#include "AudioCore/Engine/EqualizerUnit.h"
#include "AudioCore/Engine/PlayerNode.h"
#include "AudioCore/Engine/RenderQueue.h"
#include "AudioCore/Engine/RenderSource.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

struct AVInputFormat;

namespace AudioCore {

class DecodeWorker;
class OutputBackend;
struct EngineMessage;
struct ItemMessage;

class EngineCore : public RenderSource {
public:
    // `configurationChanged` is called from any thread but the render thread.
    EngineCore(OutputBackend& output, std::function<void()> configurationChanged);
    ~EngineCore() override;
    EngineCore(const EngineCore&) = delete;
    EngineCore& operator=(const EngineCore&) = delete;

    // Stops the output and the threads; pending handlers fire. Nodes outliving the engine find a
    // core that ignores them.
    void shutDown();

    // Engine control.
    void setProcessingRate(double sampleRate);
    double processingRate() const;
    bool isRunning() const;
    void start(); // throws AudioEngineError
    void stop();

    // Node control.
    void schedule(std::unique_ptr<ItemMessage> item, std::optional<quint64> stopCount);
    void scheduleSegment(int descriptor, const AVInputFormat* format, int streamIndex, qint64 startFrame,
                         qint64 frameCount, CompletionType type, PlayerNode::CompletionHandler handler,
                         PlayerNode::LengthHandler lengthHandler);
    void play(std::optional<qint64> hostTime);
    void pause();
    void stopNode();
    bool isPlaying() const;
    quint64 stopCount() const;
    float pan() const;
    void setPan(float pan);
    std::optional<AudioTime> lastRenderTime() const;
    std::optional<AudioTime> playerTime(const AudioTime& nodeTime) const;
    std::optional<PlayerNode::Reading> reading() const;
    qint64 starvedFrames() const;

    // Equalizer, mixer, tap.
    void setEqualizer(const std::array<EQFilterParameters, EqualizerUnit::numberOfBands>& bands, float globalGain,
                      bool bypass);
    float volume() const;
    void setVolume(float volume);
    void installTap(std::function<void(const float* const*, int, qint64)> block);
    void removeTap();

    // RenderSource
    void render(float* left, float* right, int frames, qint64 hostTime) noexcept override;
    bool isIdle() const noexcept override;
    bool waitUntilRenderable(int frames, std::chrono::nanoseconds timeout) override;
    void deliverCallbacks() override;
    void outputConfigurationChanged() override;

private:
    struct RenderState;
    struct Published;

    void send(EngineMessage* message); // with control_ held
    void afterControl(); // without control_ held
    void applyPending();
    void apply(EngineMessage* message);
    void retire(EngineMessage* message);
    void retireAllItems();
    void renderNode(float* left, float* right, int frames, qint64 hostTime);
    void publish(qint64 hostTime, bool running);
    void segmentDecoded(const std::shared_ptr<class SegmentStream>& segment);
    void runCallbackThread();
    void deliver(EngineMessage* message);
    void republishEqualizer(); // with control_ held

    OutputBackend& output_;
    std::function<void()> configurationChanged_;
    const bool manual_;

    // Control side.
    mutable std::mutex control_;
    bool running_ = false;
    bool shutDown_ = false;
    double rate_ = 0;
    float volume_ = 1;
    float pan_ = 0;
    std::array<EQFilterParameters, EqualizerUnit::numberOfBands> bands_{};
    float globalGain_ = 0;
    bool bypass_ = false;
    std::atomic<quint64> stopCount_{0};
    std::atomic<bool> playing_{false};
    std::atomic<quint32> tapGeneration_{0};
    std::atomic<quint32> tapApplied_{0};

    RenderQueue commands_;
    RenderQueue retired_;
    std::unique_ptr<RenderState> render_;
    std::unique_ptr<Published> published_;
    std::atomic<qint64> starved_{0};

    // Callback side.
    std::mutex decodedMutex_;
    std::vector<std::shared_ptr<SegmentStream>> decoded_;
    std::mutex deliverMutex_;
    std::atomic<quint32> callbackWakeups_{0};
    std::atomic<bool> callbackQuit_{false};
    std::thread callbackThread_;
    std::unique_ptr<DecodeWorker> worker_;
};

} // namespace AudioCore
