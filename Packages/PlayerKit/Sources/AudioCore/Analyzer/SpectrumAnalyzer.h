// Turns one window of mono samples into what the classic visualizer draws: a Hann-windowed real
// FFT (FFTW, single precision) reduced to logarithmically spaced column levels over a dB range,
// and a strided oscilloscope from the end of the window. All buffers and the FFT plan are made
// once; analysing allocates nothing. One window at a time: used from one thread.
#pragma once

#include "AudioCore/Analyzer/SpectrumColumnMap.h"
#include "AudioCore/Analyzer/VisFrame.h"

#include <memory>

namespace AudioCore {

class SpectrumAnalyzer {
public:
    // fftSize: a power of two of at least 64; scopeLength × scopeStride must not exceed it.
    SpectrumAnalyzer(int fftSize, double sampleRate, int columnCount, int scopeLength, int scopeStride,
                     float floorDB);
    ~SpectrumAnalyzer();
    SpectrumAnalyzer(const SpectrumAnalyzer&) = delete;
    SpectrumAnalyzer& operator=(const SpectrumAnalyzer&) = delete;

    int fftSize() const { return fftSize_; }
    int columnCount() const { return columnCount_; }
    int scopeLength() const { return scopeLength_; }
    int scopeStride() const { return scopeStride_; }
    const SpectrumColumnMap& columnMap() const { return columnMap_; }

    float floorDB;

    // samples: exactly fftSize values; spectrum: room for columnCount; scope: room for
    // scopeLength. A column whose power is not finite reads 0, as does a non-finite scope sample.
    void analyze(const float* samples, float* spectrum, float* scope);
    // A fresh frame with sampleCount 0; samples must hold fftSize values.
    VisFrame analyze(const QList<float>& samples);

private:
    struct Plan;

    int fftSize_;
    int columnCount_;
    int scopeLength_;
    int scopeStride_;
    SpectrumColumnMap columnMap_;
    std::unique_ptr<Plan> plan_;
    float referencePower_;
};

} // namespace AudioCore
