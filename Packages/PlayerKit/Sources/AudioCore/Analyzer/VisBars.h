// The classic bar-and-peak falloff of the spectrum visualizer. Fed one frame's levels per 1/60 s
// step, it yields bar heights and peak rows in pixel rows of the visualizer area. Columns are
// taken in groups of four that share one bar height; bars fall 0.75 row per step, peaks start
// falling at 3/256 row per step and accelerate by peakFalloff each step until the bar pushes
// them up again. A plain value owned by the visualizer on the main thread.
#pragma once

#include <QList>
#include <array>

namespace AudioCore {

struct VisBars {
    static constexpr int columnCount = 75;

    float falloff = 12; // sixteenths of a row per step
    float peakFalloff = 1.1f;
    int maxHeight = 15; // rows
    bool smallVis = false; // the shade visualizer: peaks in the lowest row stay visible
    int pushDown = 0; // rows taken off every bar and peak

    std::array<int, columnCount> heights{};
    std::array<int, columnCount> peaks{};

    // Levels 0 ... 1; missing and non-finite levels read as 0.
    void step(const QList<float>& levels);

private:
    std::array<float, columnCount> fallingBars_{};
    std::array<int, columnCount> peakPositions_{}; // 1/256 rows
    std::array<float, columnCount> peakDrops_{}; // 1/256 rows per step
};

} // namespace AudioCore
