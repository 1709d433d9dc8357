/*
 * Owns the output backend and one EngineCore, and builds the player node, equalizer and mixer on
 * that core, so all three share one render state and one timeline. attach() only records whether
 * the given object is the engine's own. connect() passes the format's rate to the core only when
 * both ends are the engine's own nodes and attached. The core's configuration callback is posted
 * back to the engine's QObject thread. Running state, start and stop go straight to the core.
 */
#include "AudioCore/Engine/AudioEngine.h"

#include "AudioCore/Engine/EngineCore.h"
#include "AudioCore/Engine/EqualizerUnit.h"
#include "AudioCore/Engine/MainMixer.h"
#include "AudioCore/Engine/OutputBackend.h"
#include "AudioCore/Engine/OutputNode.h"
#include "AudioCore/Engine/PlayerNode.h"

#include <QMetaObject>
#include <QPointer>

namespace AudioCore {

AudioEngine::AudioEngine(std::unique_ptr<OutputBackend> output, QObject* parent)
    : QObject(parent), output_(std::move(output))
{
    // Guarded pointer, so the callback kept by the core can tell whether the engine still exists.
    QPointer<AudioEngine> self(this);
    core_ = std::make_shared<EngineCore>(*output_, [self] {
        // Posted, so it arrives on the engine's thread and never from the render thread.
        QMetaObject::invokeMethod(
            self.data(),
            [self] {
                // The queued call may run after the engine is gone; the guard is null then and
                // nothing is emitted.
                if (self)
                    Q_EMIT self->configurationChanged();
            },
            Qt::QueuedConnection);
    });
    playerNode_ = std::make_shared<PlayerNode>(core_);
    equalizer_ = std::make_shared<EqualizerUnit>(core_);
    mainMixer_ = std::make_shared<MainMixer>(core_);
    outputNode_ = std::make_unique<OutputNode>(*this, *output_);
}

AudioEngine::~AudioEngine()
{
    // The core is shared with the nodes and may outlive the engine, but it holds a reference to
    // output_. output_ is declared after core_, so it is destroyed first, and the core must let go
    // of the output here.
    core_->shutDown();
}

void AudioEngine::attach(PlayerNode& node)
{
    // Compared by address, so a node from another engine clears the flag.
    playerAttached_ = &node == playerNode_.get();
}

void AudioEngine::attach(EqualizerUnit& unit)
{
    equalizerAttached_ = &unit == equalizer_.get();
}

void AudioEngine::connect(PlayerNode& source, EqualizerUnit& destination, const AudioFormat& format)
{
    if (&source != playerNode_.get() || &destination != equalizer_.get() || !playerAttached_ || !equalizerAttached_)
        return;
    core_->setProcessingRate(format.sampleRate);
}

void AudioEngine::connect(EqualizerUnit& source, MainMixer& destination, const AudioFormat& format)
{
    if (&source != equalizer_.get() || &destination != mainMixer_.get() || !equalizerAttached_)
        return;
    core_->setProcessingRate(format.sampleRate);
}

bool AudioEngine::isRunning() const
{
    return core_->isRunning();
}

bool AudioEngine::isInManualRenderingMode() const
{
    return output_->isManualRendering();
}

void AudioEngine::prepare() {}

void AudioEngine::start()
{
    core_->start();
}

void AudioEngine::stop()
{
    core_->stop();
}

} // namespace AudioCore
