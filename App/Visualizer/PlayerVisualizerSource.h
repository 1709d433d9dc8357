// The visualizer's view of the local player: Player::state() and stateChanged, and the frames of
// Player::analyzer(). The player must outlive the source.
#pragma once

#include "Visualizer/VisualizerSource.h"

namespace AudioCore {
class Player;
}

namespace Tavlen {

class PlayerVisualizerSource : public VisualizerSource {
    Q_OBJECT

public:
    explicit PlayerVisualizerSource(AudioCore::Player& player, QObject* parent = nullptr);

    // VisualizerSource
    AudioCore::PlaybackState state() const override;
    std::optional<AudioCore::VisFrame> frame(double elapsedSeconds) override;
    void resetCursor() override;

private:
    AudioCore::Player& player_;
};

} // namespace Tavlen
