// One picture for the classic visualizer: 75 spectrum levels (0 ... 1) and 76 oscilloscope
// samples (-1 ... 1), with the ring write count at which the analysed window ends.
#pragma once

#include <QList>
#include <QtGlobal>

namespace AudioCore {

struct VisFrame {
    static constexpr int columnCount = 75;
    static constexpr int scopeLength = 76;

    QList<float> spectrum;
    QList<float> scope;
    qint64 sampleCount = 0; // 0 for a frame analysed outside the tap

    bool operator==(const VisFrame&) const = default;
};

} // namespace AudioCore
