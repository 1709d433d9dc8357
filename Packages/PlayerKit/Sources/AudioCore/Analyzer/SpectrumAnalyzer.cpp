/*
 * Plan owns the FFTW buffers and the plan, made once per analyser. analyze multiplies the samples
 * by the Hann window into the plan's input, executes the plan, turns bins into power, sums the
 * power over each column's bin range and maps it onto 0 ... 1 across floorDB ... 0 dB. It then
 * picks the strided scope samples. The QList overload only sizes a frame and calls the pointer
 * version.
 */
#include "AudioCore/Analyzer/SpectrumAnalyzer.h"

#include <fftw3.h>

#include <QMutex>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace AudioCore {

namespace {

// FFTW's planner is not thread-safe: plans are made and destroyed under one lock. Executing a
// plan needs none.
QMutex& plannerLock()
{
    // A function-local static, so it is created once, even when the first analysers are built on
    // different threads.
    static QMutex lock;
    return lock;
}

} // namespace

// The plan is bound to the windowed and transform arrays, so every execution reads and writes
// these same buffers; analyze therefore copies its input into windowed first.
struct SpectrumAnalyzer::Plan {
    explicit Plan(int size)
        : size(size),
          window(size),
          windowed(fftwf_alloc_real(size_t(size))),
          transform(fftwf_alloc_complex(size_t(size / 2 + 1))),
          power(size / 2)
    {
        // Dividing by size rather than size - 1 gives the periodic form, suited to spectral
        // analysis.
        for (int n = 0; n < size; ++n) // the periodic Hann window
            window[n] = float(0.5 * (1.0 - std::cos(2.0 * std::numbers::pi * n / size)));
        QMutexLocker lock(&plannerLock());
        // FFTW_ESTIMATE plans without running trial transforms, so the buffers are not overwritten
        // while planning.
        plan = fftwf_plan_dft_r2c_1d(size, windowed, transform, FFTW_ESTIMATE);
    }

    ~Plan()
    {
        {
            QMutexLocker lock(&plannerLock());
            fftwf_destroy_plan(plan);
        }
        fftwf_free(windowed);
        fftwf_free(transform);
    }

    int size;
    std::vector<float> window;
    float* windowed;
    fftwf_complex* transform;
    std::vector<float> power;
    fftwf_plan plan;
};

SpectrumAnalyzer::SpectrumAnalyzer(int fftSize, double sampleRate, int columnCount, int scopeLength,
                                   int scopeStride, float floorDB)
    : floorDB(floorDB),
      fftSize_(fftSize),
      columnCount_(columnCount),
      scopeLength_(scopeLength),
      scopeStride_(scopeStride),
      columnMap_(fftSize, sampleRate, columnCount, 40, 16000),
      plan_(std::make_unique<Plan>(fftSize)),
      referencePower_(float(fftSize / 2) * float(fftSize / 2))
{
}

SpectrumAnalyzer::~SpectrumAnalyzer() = default;

void SpectrumAnalyzer::analyze(const float* samples, float* spectrum, float* scope)
{
    Plan& p = *plan_;
    for (int n = 0; n < fftSize_; ++n)
        p.windowed[n] = samples[n] * p.window[n];
    fftwf_execute(p.plan);

    // FFTW gives the plain transform X[k]; the levels are defined on 2·X[k], so the power is
    // 4·|X[k]|². The Nyquist term is dropped and DC has no imaginary part.
    for (int k = 0; k < fftSize_ / 2; ++k) {
        const float re = p.transform[k][0];
        const float im = k == 0 ? 0.0f : p.transform[k][1];
        p.power[k] = 4.0f * (re * re + im * im);
    }

    for (int c = 0; c < columnCount_; ++c) {
        const SpectrumColumnMap::BinRange& range = columnMap_.ranges[c];
        float sum = 0;
        for (int k = range.lower; k < range.upper; ++k)
            sum += p.power[k];
        // A column that overflowed to infinity, or summed a NaN, reads 0.
        if (!std::isfinite(sum)) {
            spectrum[c] = 0;
            continue;
        }
        // The 1e-12 keeps log10 finite for silence, which then reads -120 dB and clamps to 0.
        const float decibels = 10.0f * std::log10(sum / referencePower_ + 1e-12f);
        // Example with floorDB -60: -30 dB gives (-30 + 60) / 60 = 0.5.
        spectrum[c] = std::clamp((decibels - floorDB) / -floorDB, 0.0f, 1.0f);
    }

    // With 1024 samples, 76 points and stride 8, first is 416, so the scope reads samples 416,
    // 424, ... 1016.
    const int first = fftSize_ - scopeLength_ * scopeStride_;
    for (int j = 0; j < scopeLength_; ++j) {
        const float sample = samples[first + j * scopeStride_];
        scope[j] = std::isfinite(sample) ? std::clamp(sample, -1.0f, 1.0f) : 0.0f;
    }
}

VisFrame SpectrumAnalyzer::analyze(const QList<float>& samples)
{
    VisFrame frame;
    frame.spectrum.resize(columnCount_);
    frame.scope.resize(scopeLength_);
    // The frame's sampleCount stays 0.
    analyze(samples.constData(), frame.spectrum.data(), frame.scope.data());
    return frame;
}

} // namespace AudioCore
