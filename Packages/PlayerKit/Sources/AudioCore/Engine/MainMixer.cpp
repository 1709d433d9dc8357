/*
 * Forwards volume and tap control to the shared core, exposing only bus 0.
 */
#include "AudioCore/Engine/MainMixer.h"

#include "AudioCore/Engine/EngineCore.h"

namespace AudioCore {

MainMixer::MainMixer(std::shared_ptr<EngineCore> core) : core_(std::move(core)) {}
MainMixer::~MainMixer() = default;

float MainMixer::outputVolume() const
{
    return core_->volume();
}

void MainMixer::setOutputVolume(float volume)
{
    core_->setVolume(volume);
}

void MainMixer::installTap(int bus, int bufferFrames, Block block)
{
    Q_UNUSED(bufferFrames); // blocks go out as rendered, whatever their length
    if (bus == 0)
        core_->installTap(std::move(block));
}

void MainMixer::removeTap(int bus)
{
    if (bus == 0)
        core_->removeTap();
}

bool MainMixer::isAttachedToEngine() const
{
    // Reports attached only while the core's output is running, not merely while the mixer exists.
    return core_->isRunning();
}

} // namespace AudioCore
