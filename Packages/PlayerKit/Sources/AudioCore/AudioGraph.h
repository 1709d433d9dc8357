// The engine pipeline every local track and timed stream sounds through: player node ->
// ten-band equalizer -> main mixer -> output, with the analyser's tap on the main mixer. Built
// once by the player and used on the main thread only; the player reads and writes the fields
// directly.
#pragma once

#include "AudioCore/Engine/AudioFormat.h"

#include <QtGlobal>
#include <memory>
#include <optional>

namespace AudioCore {

class AnalyzerTap;
class AudioEngine;
class EQState;
class EqualizerUnit;
class OutputBackend;
class OutputDeviceProvider;
class PlayerNode;

class AudioGraph {
public:
    // `output` is where the engine renders to; without one, the system's sound server
    // (PulseOutput).
    AudioGraph(float volume, float balance, const EQState& eq, std::shared_ptr<AnalyzerTap> analyzer,
               std::shared_ptr<OutputDeviceProvider> outputDevices,
               std::unique_ptr<OutputBackend> output = nullptr);
    ~AudioGraph();
    AudioGraph(const AudioGraph&) = delete;
    AudioGraph& operator=(const AudioGraph&) = delete;

    // Binds the chosen output device, connects at the output's rate, starts the engine and
    // installs the analyser tap. Does nothing while the engine runs. Throws AudioCoreError
    // (outputDevice from the binding, engineStart when the engine refuses).
    void start();

    std::unique_ptr<AudioEngine> engine;
    std::shared_ptr<PlayerNode> playerNode;
    std::shared_ptr<EqualizerUnit> eq;
    std::optional<AudioFormat> processingFormat;
    std::shared_ptr<AnalyzerTap> analyzer;
    bool installsAnalyzer = true;
    float volume = 1; // 0...1, last applied to the main mixer
    float balance = 0; // -1...1, last applied to the player node's pan
    std::shared_ptr<OutputDeviceProvider> outputDevices;
    std::optional<quint32> outputDevice;

private:
    void connectIfNeeded();
    void bindOutputDeviceIfNeeded();
};

} // namespace AudioCore
