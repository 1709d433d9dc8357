// What the visualizer reads of the player: its transport state (with a signal on every
// assignment) and the analyser's frames. A seam so that tests can script states and frames;
// PlayerVisualizerSource is the production one.
//
// Main thread only. frame(elapsedSeconds) hands out the analysis frame due after that many
// seconds since the last call (nothing before the first frame); resetCursor() makes the next
// frame start from the newest samples.
#pragma once

#include "AudioCore/Analyzer/VisFrame.h"
#include "AudioCore/PlaybackState.h"

#include <QObject>

#include <optional>

namespace Tavlen {

class VisualizerSource : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual AudioCore::PlaybackState state() const = 0;
    virtual std::optional<AudioCore::VisFrame> frame(double elapsedSeconds) = 0;
    virtual void resetCursor() = 0;

Q_SIGNALS:
    void stateChanged();
};

} // namespace Tavlen
