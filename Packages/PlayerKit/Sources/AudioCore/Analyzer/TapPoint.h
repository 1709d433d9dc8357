// Where the analyser tap sits in the engine: a node output bus whose rendered audio can be
// handed to a callback. The engine's main mixer implements it; tests use a fake.
#pragma once

#include <QtGlobal>
#include <functional>

namespace AudioCore {

class TapPoint {
public:
    // Called on an audio thread, one call at a time, with deinterleaved float channels. Must not
    // allocate or lock.
    using Block = std::function<void(const float* const* channels, int channelCount, qint64 frameCount)>;

    virtual ~TapPoint() = default;

    // Starts delivering the bus's output to the block, in buffers of about bufferFrames frames
    // (any length is accepted). Replaces a block installed before on that bus.
    virtual void installTap(int bus, int bufferFrames, Block block) = 0;
    // Stops the deliveries; when it returns, the block is no longer running.
    virtual void removeTap(int bus) = 0;
    // Whether the point still belongs to a running engine graph.
    virtual bool isAttachedToEngine() const = 0;
};

} // namespace AudioCore
