/*
 * Builds the equalizer pipeline on an engine and starts it on demand. The constructor wires the
 * nodes, loads the equalizer state and applies the clamped volume and balance. start then binds
 * the chosen device, connects at the output's rate and installs the analyser tap. processingFormat
 * records the rate at which the links were last made, so a later start reconnects only when that
 * rate changes.
 */
#include "AudioCore/AudioGraph.h"

#include "AudioCore/Analyzer/AnalyzerTap.h"
#include "AudioCore/AudioCoreError.h"
#include "AudioCore/AudioOutputLog.h"
#include "AudioCore/EQ/EQState.h"
#include "AudioCore/Engine/AudioEngine.h"
#include "AudioCore/Engine/AudioEngineError.h"
#include "AudioCore/Engine/EqualizerUnit.h"
#include "AudioCore/Engine/MainMixer.h"
#include "AudioCore/Engine/OutputNode.h"
#include "AudioCore/Engine/PlayerNode.h"
#include "AudioCore/Output/OutputDeviceProvider.h"
#include "AudioCore/Output/PulseOutput.h"

#include <algorithm>
#include <cmath>

namespace AudioCore {

namespace {

// Used when the output node reports no positive rate.
constexpr double defaultRate = 44100;

// Without this check, std::clamp would pass NaN through, so NaN is mapped to 0 first.
float clampedOrZero(float value, float lower, float upper)
{
    return std::isnan(value) ? 0.0f : std::clamp(value, lower, upper);
}

} // namespace

AudioGraph::AudioGraph(float volume, float balance, const EQState& eqState, std::shared_ptr<AnalyzerTap> analyzer,
                       std::shared_ptr<OutputDeviceProvider> outputDevices, std::unique_ptr<OutputBackend> output)
    : analyzer(std::move(analyzer)), outputDevices(std::move(outputDevices))
{
    engine = std::make_unique<AudioEngine>(output ? std::move(output) : std::make_unique<PulseOutput>());
    playerNode = engine->playerNode();
    eq = engine->equalizerUnit();
    engine->attach(*playerNode);
    engine->attach(*eq);
    eq->configureWinampBands();
    eq->apply(eqState);
    this->volume = clampedOrZero(volume, 0, 1);
    this->balance = clampedOrZero(balance, -1, 1);
    engine->mainMixer()->setOutputVolume(this->volume);
    playerNode->setPan(this->balance);
}

AudioGraph::~AudioGraph() = default;

void AudioGraph::start()
{
    if (engine->isRunning())
        return;
    // Binding comes first so that connectIfNeeded reads the output node's rate with the chosen
    // device already bound.
    bindOutputDeviceIfNeeded();
    connectIfNeeded();
    if (processingFormat)
        qCInfo(lcAudioOutput, "engine starting at processing rate %f", processingFormat->sampleRate);
    engine->prepare();
    try {
        engine->start();
    } catch (const AudioEngineError& error) {
        throw AudioCoreError::engineStart(error);
    }
    // The tap is installed only when the engine actually runs after start, a processing format
    // exists and an analyser was given, and it uses the processing rate.
    if (engine->isRunning() && installsAnalyzer && processingFormat && analyzer)
        analyzer->install(engine->mainMixer(), 0, processingFormat->sampleRate);
}

void AudioGraph::connectIfNeeded()
{
    double rate = engine->outputNode().outputFormat(0).sampleRate;
    // Also catches NaN, because the negated comparison is true for it.
    if (!(rate > 0))
        rate = defaultRate;
    // For example, if the links were made at 44100 and the output still reports 44100, nothing is
    // reconnected; at 48000, both links are remade in stereo at 48000.
    if (processingFormat && processingFormat->sampleRate == rate)
        return;
    const std::optional<AudioFormat> format = AudioFormat::standard(rate, 2);
    // Without a format, the old links and processingFormat stay as they were.
    if (!format)
        return;
    engine->connect(*playerNode, *eq, *format);
    engine->connect(*eq, *engine->mainMixer(), *format);
    processingFormat = format;
}

void AudioGraph::bindOutputDeviceIfNeeded()
{
    if (!outputDevice)
        return;
    const quint32 device = *outputDevice;
    const std::optional<quint32> bound = outputDevices->boundDevice(engine->outputNode());
    // Rebinds only when the node has no device or a different one, so repeated starts do not
    // rebind.
    if (!bound || *bound != device)
        outputDevices->bind(device, engine->outputNode());
    const double nodeRate = engine->outputNode().outputFormat(0).sampleRate;
    const std::optional<OutputDeviceDescription> description = outputDevices->describe(device);
    // A device that cannot be described still gets a log line, with placeholders and a nominal
    // rate of 0, which also skips the mismatch note.
    const QString name = description ? description->name : QStringLiteral("?");
    const QString transport = description ? description->transport : QStringLiteral("?");
    const double nominal = description ? description->nominalSampleRate : 0;
    qCInfo(lcAudioOutput, "output bound: device %u %s transport %s nominal %f node rate %f", device,
           qUtf8Printable(name), qUtf8Printable(transport), nominal, nodeRate);
    if (description && nominal > 0 && nominal != nodeRate)
        qCInfo(lcAudioOutput, "output node rate %f differs from the device's nominal %f", nodeRate, nominal);
}

} // namespace AudioCore
