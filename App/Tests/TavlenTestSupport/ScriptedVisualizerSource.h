// A visualizer source whose state and frames the test sets: setState() emits stateChanged (also
// for the same state, as the player does); frame() hands out the next queued frame, or repeats
// the last one when the queue is empty (as the analyser hands out its cached frame), or nothing
// before any; the elapsed times asked for and the cursor resets are recorded.
#pragma once

#include "Visualizer/VisualizerSource.h"

#include <QList>

namespace TavlenTestSupport {

class ScriptedVisualizerSource : public Tavlen::VisualizerSource {
    Q_OBJECT

public:
    using VisualizerSource::VisualizerSource;

    void setState(AudioCore::PlaybackState state)
    {
        state_ = state;
        Q_EMIT stateChanged();
    }

    // VisualizerSource
    AudioCore::PlaybackState state() const override { return state_; }
    std::optional<AudioCore::VisFrame> frame(double elapsedSeconds) override
    {
        elapsed.append(elapsedSeconds);
        if (!frames.isEmpty())
            last_ = frames.takeFirst();
        return last_;
    }
    void resetCursor() override { ++cursorResets; }

    // A frame with every spectrum level at `level`, the scope at `sample`.
    static AudioCore::VisFrame flatFrame(float level, float sample, qint64 sampleCount)
    {
        AudioCore::VisFrame frame;
        frame.spectrum = QList<float>(AudioCore::VisFrame::columnCount, level);
        frame.scope = QList<float>(AudioCore::VisFrame::scopeLength, sample);
        frame.sampleCount = sampleCount;
        return frame;
    }

    QList<AudioCore::VisFrame> frames;
    QList<double> elapsed;
    int cursorResets = 0;

private:
    AudioCore::PlaybackState state_ = AudioCore::PlaybackState::stopped;
    std::optional<AudioCore::VisFrame> last_;
};

} // namespace TavlenTestSupport
