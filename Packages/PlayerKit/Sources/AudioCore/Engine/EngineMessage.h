// What travels between the control side, the render thread and the callback thread: control
// operations in call order (control -> render), and everything the render thread lets go of
// (render -> callback), where it is freed and where completion handlers run. A message is made
// on a control thread and freed on the callback thread, never on the render thread.
#pragma once

#include "AudioCore/Analyzer/TapPoint.h"
#include "AudioCore/Engine/EqualizerCoefficients.h"
#include "AudioCore/Engine/PlayerNode.h"
#include "AudioCore/Engine/RenderQueue.h"

#include <memory>
#include <optional>

namespace AudioCore {

class PcmBuffer;
class SegmentStream;

struct EngineMessage : QueueLink {
    enum class Kind { item, play, playAt, pause, stop, volume, pan, equalizer, installTap, removeTap };

    explicit EngineMessage(Kind kind) : kind(kind) {}
    virtual ~EngineMessage() = default;

    Kind kind;
    float value = 0; // volume, pan
    qint64 startHostTime = 0; // playAt: steady_clock nanoseconds of node frame 0
    quint32 tapGeneration = 0; // removeTap: the removal's count, acknowledged through tapApplied_
};

// A file segment or a buffer on the node's schedule.
struct ItemMessage : EngineMessage {
    ItemMessage() : EngineMessage(Kind::item) {}

    std::shared_ptr<const PcmBuffer> buffer;
    std::shared_ptr<SegmentStream> segment;
    std::optional<qint64> at; // node sample time
    CompletionType completionType = CompletionType::dataPlayedBack;
    PlayerNode::CompletionHandler handler;

    // Render thread.
    ItemMessage* nextScheduled = nullptr;
    qint64 consumed = 0;
    // Host time at which the item's last frame left the render thread (0 when it never played).
    qint64 endHostTime = 0;
};

struct EqualizerMessage : EngineMessage {
    explicit EqualizerMessage(const EqualizerCoefficients& coefficients)
        : EngineMessage(Kind::equalizer), coefficients(coefficients) {}
    EqualizerCoefficients coefficients;
};

struct TapMessage : EngineMessage {
    explicit TapMessage(TapPoint::Block block) : EngineMessage(Kind::installTap), block(std::move(block)) {}
    TapPoint::Block block;
};

} // namespace AudioCore
