// The FFT bins each spectrum column reads: columns spaced logarithmically between lowHz and
// highHz (or one bin below the Nyquist frequency when that is lower). Every column holds at least
// one bin, narrow neighbouring columns may read the same bin, and bin 0 (DC) is never used.
#pragma once

#include <QList>
#include <utility>

namespace AudioCore {

struct SpectrumColumnMap {
    struct BinRange {
        int lower; // first bin
        int upper; // one past the last bin
        bool operator==(const BinRange&) const = default;
    };

    SpectrumColumnMap(int fftSize, double sampleRate, int columnCount, double lowHz, double highHz);

    int fftSize;
    double sampleRate;
    QList<BinRange> ranges;

    // The bin nearest to a frequency (halves away from zero).
    int bin(double frequencyHz) const;
    // From the centre of the column's first bin to that of its last, in hertz.
    std::pair<double, double> frequencyRange(int column) const;
};

} // namespace AudioCore
