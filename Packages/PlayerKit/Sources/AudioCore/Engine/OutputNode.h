// The engine's output: the hardware side's format, the latency from the output stream to the
// sink, and the backend (device) it plays to.
#pragma once

#include "AudioCore/Engine/AudioFormat.h"

namespace AudioCore {

class AudioEngine;
class OutputBackend;

class OutputNode {
public:
    OutputNode(AudioEngine& engine, OutputBackend& backend) : engine_(engine), backend_(backend) {}

    // Bus 0: stereo at the device's rate; a rate of 0 means none is known.
    AudioFormat outputFormat(int bus) const;
    // Seconds from a block entering the output stream to the sink (without the sink's own
    // latency); 0 for the null and manual outputs.
    double presentationLatency() const;

    AudioEngine& engine() const { return engine_; }
    OutputBackend& backend() const { return backend_; }

private:
    AudioEngine& engine_;
    OutputBackend& backend_;
};

} // namespace AudioCore
