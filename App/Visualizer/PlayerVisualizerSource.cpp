/*
 * Forwards the visualizer's reads to the local player. State and stateChanged pass straight
 * through. Frames and cursor resets go to the player's analyzer, and while the player has no
 * analyzer they give no frame and do nothing.
 */
#include "Visualizer/PlayerVisualizerSource.h"

#include "AudioCore/Analyzer/AnalyzerTap.h"
#include "AudioCore/Player/Player.h"

namespace Tavlen {

PlayerVisualizerSource::PlayerVisualizerSource(AudioCore::Player& player, QObject* parent)
    : VisualizerSource(parent), player_(player)
{
    // Relays each stateChanged of the player as this source's own, which the model's applyState
    // listens to.
    connect(&player_, &AudioCore::Player::stateChanged, this, &VisualizerSource::stateChanged);
}

AudioCore::PlaybackState PlayerVisualizerSource::state() const
{
    return player_.state();
}

std::optional<AudioCore::VisFrame> PlayerVisualizerSource::frame(double elapsedSeconds)
{
    // The analyzer is looked up on every call, so one that appears later is used without any
    // rewiring.
    if (!player_.analyzer())
        return std::nullopt;
    return player_.analyzer()->frame(elapsedSeconds);
}

void PlayerVisualizerSource::resetCursor()
{
    if (player_.analyzer())
        player_.analyzer()->resetCursor();
}

} // namespace Tavlen
