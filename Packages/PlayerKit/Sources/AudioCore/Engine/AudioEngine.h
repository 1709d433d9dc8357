// The engine: a fixed chain PlayerNode -> EqualizerUnit -> MainMixer -> OutputNode, rendered in
// blocks of at most 512 frames on the output backend's render thread: node (decoded rings and
// buffers, pan) -> equalizer -> volume -> tap -> output. Completion handlers and freed memory go
// to the callback thread "tv-engine-cb"; file segments are decoded on "tv-decode".
//
// The player node and the equalizer are made with the engine; attach() and the two connect()s
// set up the chain the way the graph asks for it, and the connection's rate is the processing
// rate of the node, equalizer and mixer. start() opens the output at that rate.
//
// Threads: the control operations may be called from any thread; configurationChanged is emitted
// on the engine's own (QObject) thread.
#pragma once

#include "AudioCore/Engine/AudioFormat.h"

#include <QObject>
#include <memory>

namespace AudioCore {

class EngineCore;
class EqualizerUnit;
class MainMixer;
class OutputBackend;
class OutputNode;
class PlayerNode;

class AudioEngine : public QObject {
    Q_OBJECT
public:
    explicit AudioEngine(std::unique_ptr<OutputBackend> output, QObject* parent = nullptr);
    // Stops the output and the engine's threads; pending handlers fire.
    ~AudioEngine() override;

    const std::shared_ptr<PlayerNode>& playerNode() const { return playerNode_; }
    const std::shared_ptr<EqualizerUnit>& equalizerUnit() const { return equalizer_; }
    const std::shared_ptr<MainMixer>& mainMixer() const { return mainMixer_; }
    OutputNode& outputNode() const { return *outputNode_; }

    void attach(PlayerNode& node);
    void attach(EqualizerUnit& unit);
    // The two connections of the chain; both take the processing format (its rate is used,
    // always stereo). Ignored for a node that is not attached or a rate that is not positive.
    void connect(PlayerNode& source, EqualizerUnit& destination, const AudioFormat& format);
    void connect(EqualizerUnit& source, MainMixer& destination, const AudioFormat& format);

    bool isRunning() const;
    bool isInManualRenderingMode() const;
    void prepare();
    // Opens the output at the connected rate and starts rendering. Throws AudioEngineError with
    // the cause (the sound server's text) when the output refuses, or when nothing is connected.
    void start();
    // Stops rendering; the node keeps its schedule and time; its stop count rises.
    void stop();

Q_SIGNALS:
    // The output's configuration changed underneath: the stream moved to another sink or failed,
    // or the sink changed its rate. The engine may have stopped.
    void configurationChanged();

private:
    std::shared_ptr<EngineCore> core_;
    std::unique_ptr<OutputBackend> output_;
    std::shared_ptr<PlayerNode> playerNode_;
    std::shared_ptr<EqualizerUnit> equalizer_;
    std::shared_ptr<MainMixer> mainMixer_;
    std::unique_ptr<OutputNode> outputNode_;
    bool playerAttached_ = false;
    bool equalizerAttached_ = false;
};

} // namespace AudioCore
