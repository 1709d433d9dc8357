// Feeds the visualizer. On the audio side it copies what the engine's main mixer plays, mixed
// down to mono, into a lock-free sample ring (through a TapSink, the only object the audio
// callback touches). On the main thread it hands out VisFrames for the stretch of samples due on
// the current display tick, paced by a VisReadCursor, analysed once per window end and cached.
//
// Threads: install, remove, prepare, frame and resetCursor are called on the main thread only;
// the tap block runs on the engine's audio thread. The ring and its write count persist across
// installs; prepare() resets the cursor so reading restarts from the newest samples.
#pragma once

#include "AudioCore/Analyzer/VisFrame.h"
#include "AudioCore/Analyzer/VisReadCursor.h"

#include <memory>
#include <optional>
#include <vector>

namespace AudioCore {

class SpectrumAnalyzer;
struct SpectrumColumnMap;
class TapPoint;
class TapSink;
class VisSampleRing;

class AnalyzerTap {
public:
    static constexpr int tapBufferFrames = 1024;

    // fftSize: a power of two of at least 64 (1024 for the player); ringCapacity rounded up to a
    // power of two (32768 for the player).
    AnalyzerTap(int fftSize, qsizetype ringCapacity);
    ~AnalyzerTap(); // removes the tap first
    AnalyzerTap(const AnalyzerTap&) = delete;
    AnalyzerTap& operator=(const AnalyzerTap&) = delete;

    int fftSize() const { return fftSize_; }
    bool isInstalled() const { return isInstalled_; }
    double sampleRate() const { return sampleRate_; }
    const VisSampleRing& ring() const;
    // Absent while there is no analyser (before the first install with a usable rate).
    const SpectrumColumnMap* columnMap() const;
    const VisReadCursor& cursor() const { return cursor_; }

    // Removes any earlier tap, prepares for the rate, and installs on the point's bus. The point
    // is held weakly.
    void install(const std::shared_ptr<TapPoint>& point, int bus, double sampleRate);
    // Only when installed: removes the tap if the point still exists and belongs to an engine.
    void remove();
    // A rate not above 0 only resets the cursor; so does the current rate while an analyser
    // exists. Any other rate builds a new analyser.
    void prepare(double sampleRate);

    // The frame for the window due now; the cached frame when the window end has not moved, no
    // new window is due or the ring copy failed; nothing before the first frame.
    std::optional<VisFrame> frame(double elapsed);
    void resetCursor();

private:
    int fftSize_;
    bool isInstalled_ = false;
    double sampleRate_ = 0;
    std::weak_ptr<TapPoint> point_;
    int bus_ = 0;
    std::unique_ptr<SpectrumAnalyzer> analyzer_;
    std::shared_ptr<TapSink> sink_;
    std::vector<float> window_;
    std::vector<float> spectrumOut_;
    std::vector<float> scopeOut_;
    std::optional<VisFrame> cached_;
    std::optional<qint64> cachedEnd_;
    VisReadCursor cursor_;
};

} // namespace AudioCore
