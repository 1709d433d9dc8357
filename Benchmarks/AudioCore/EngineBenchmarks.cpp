// The engine's render cost, pinned to one CPU.
// - Pipeline: 60 s of 44.1 kHz stereo FLAC (tones and noise) rendered in manual mode at 48 kHz
//   through decode, resampling, the "Rock" equalizer, volume and the analyser tap. Target: at
//   least 300x real time, and no slower than ffmpeg doing the same work (timed alongside when
//   ffmpeg is on PATH; the ratio is a counter).
// - Render block: one 512-frame block from memory with all ten bands, pan, volume and the tap.
//   Target: at most 20 us.
#include "AudioCore/Analyzer/AnalyzerTap.h"
#include "AudioCore/Import/AudioFile.h"
#include "AudioCore/EQ/EQBands.h"
#include "AudioCore/EQ/EQPreset.h"
#include "AudioCore/EQ/EQState.h"
#include "AudioCore/Engine/AudioEngine.h"
#include "AudioCore/Engine/EqualizerUnit.h"
#include "AudioCore/Engine/MainMixer.h"
#include "AudioCore/Engine/PcmBuffer.h"
#include "AudioCore/Engine/PlayerNode.h"
#include "AudioCore/Output/ManualRenderOutput.h"
#include "Support/ManualClock.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <random>
#include <sched.h>

extern "C" {
#include <libavcodec/avcodec.h>
}

using namespace AudioCore;

namespace {

constexpr int fileRate = 44100;
constexpr int seconds = 60;

void pinToOneCpu()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(sched_getcpu(), &set);
    sched_setaffinity(0, sizeof set, &set);
}

EQState rock()
{
    for (const EQPreset& preset : EQPreset::builtIn()) {
        if (preset.name == QLatin1String("Rock"))
            return EQState(true, preset.preamp, preset.gains);
    }
    return EQState(true, 0, {4, 3, -2, -3, -1, 2, 5, 6, 6, 6});
}

// 60 s of two tones and a little noise, FLAC-encoded with libavcodec.
QByteArray toneAndNoiseFlac()
{
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_FLAC);
    AVCodecContext* context = avcodec_alloc_context3(codec);
    context->sample_rate = fileRate;
    context->sample_fmt = AV_SAMPLE_FMT_S16;
    av_channel_layout_default(&context->ch_layout, 2);
    if (avcodec_open2(context, codec, nullptr) < 0)
        return {};
    QByteArray stream;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    std::mt19937 noise(7);
    std::uniform_real_distribution<double> spread(-0.05, 0.05);
    const auto drain = [&] {
        while (avcodec_receive_packet(context, packet) == 0) {
            stream.append(reinterpret_cast<const char*>(packet->data), packet->size);
            av_packet_unref(packet);
        }
    };
    const qint64 total = qint64(fileRate) * seconds;
    for (qint64 start = 0; start < total; start += context->frame_size) {
        frame->nb_samples = int(std::min<qint64>(context->frame_size, total - start));
        frame->format = context->sample_fmt;
        av_channel_layout_copy(&frame->ch_layout, &context->ch_layout);
        av_frame_get_buffer(frame, 0);
        auto* samples = reinterpret_cast<int16_t*>(frame->data[0]);
        for (int index = 0; index < frame->nb_samples; ++index) {
            const double t = double(start + index) / fileRate;
            const double value = 0.3 * std::sin(2 * std::numbers::pi * 220 * t) + 0.2 * std::sin(2 * std::numbers::pi * 3100 * t)
                + spread(noise);
            samples[2 * index] = samples[2 * index + 1] = int16_t(std::lround(value * 32767));
        }
        avcodec_send_frame(context, frame);
        drain();
        av_frame_unref(frame);
    }
    avcodec_send_frame(context, nullptr);
    drain();
    // A raw FLAC stream needs its header: "fLaC" and the STREAMINFO block from the encoder.
    QByteArray header("fLaC");
    const QByteArray info(reinterpret_cast<const char*>(context->extradata), context->extradata_size);
    header.append(char(0x80)); // last metadata block, STREAMINFO
    header.append(char(0));
    header.append(char(0));
    header.append(char(info.size()));
    header.append(info);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&context);
    return header + stream;
}

const QString& flacPath()
{
    static QTemporaryDir folder;
    static const QString path = [] {
        const QString made = QDir(folder.path()).filePath("pipeline.flac");
        QFile file(made);
        if (file.open(QIODevice::WriteOnly))
            file.write(toneAndNoiseFlac());
        return made;
    }();
    return path;
}

struct ManualEngine {
    explicit ManualEngine(double rate)
    {
        auto made = std::make_unique<ManualRenderOutput>(clock, rate);
        output = made.get();
        engine = std::make_unique<AudioEngine>(std::move(made));
        engine->attach(*engine->playerNode());
        engine->attach(*engine->equalizerUnit());
        engine->connect(*engine->playerNode(), *engine->equalizerUnit(), {rate, 2});
        engine->connect(*engine->equalizerUnit(), *engine->mainMixer(), {rate, 2});
        engine->equalizerUnit()->configureWinampBands();
        engine->equalizerUnit()->apply(rock());
        engine->mainMixer()->setOutputVolume(0.8f);
        engine->playerNode()->setPan(-0.2f);
        engine->start();
        tap.install(engine->mainMixer(), 0, rate);
    }

    Support::ManualClock clock;
    ManualRenderOutput* output = nullptr;
    AnalyzerTap tap{1024, 32768};
    std::unique_ptr<AudioEngine> engine;
};

QString ffmpegFilters()
{
    QStringList filters;
    const EQState state = rock();
    for (int band = 0; band < 10; ++band) {
        filters << QStringLiteral("equalizer=f=%1:t=o:w=%2:g=%3")
                       .arg(double(EQBands::frequencies[size_t(band)]))
                       .arg(double(EQBands::bandwidths[size_t(band)]))
                       .arg(double(state.gains()[band]));
    }
    filters << "aresample=48000";
    return filters.join(',');
}

void Pipeline(benchmark::State& state)
{
    pinToOneCpu();
    const QString path = flacPath();
    double seconds = 0;
    for (auto _ : state) {
        ManualEngine engine(48000);
        const AudioFile file = AudioFile::open(path);
        bool done = false;
        const auto start = std::chrono::steady_clock::now();
        engine.engine->playerNode()->scheduleSegment(file, 0, PlayerNode::toEndOfFile, CompletionType::dataConsumed,
                                                     [&] { done = true; });
        engine.engine->playerNode()->play();
        while (!done) {
            engine.output->pump(48000);
            engine.output->clearCapture();
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const double ours = double(::seconds) * double(state.iterations()) / seconds;
    state.counters["realtime_x"] = ours;
    const QString ffmpeg = QStandardPaths::findExecutable("ffmpeg");
    if (ffmpeg.isEmpty()) {
        std::printf("ffmpeg is not on PATH: only our real-time factor is reported\n");
        return;
    }
    QProcess process;
    const auto start = std::chrono::steady_clock::now();
    process.start(ffmpeg, {"-hide_banner", "-nostats", "-threads", "1", "-filter_threads", "1", "-i", path, "-af",
                           ffmpegFilters(), "-f", "null", "-"});
    process.waitForFinished(-1);
    const double theirs = double(::seconds) / std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["ffmpeg_realtime_x"] = theirs;
    state.counters["ours_over_ffmpeg"] = ours / theirs;
}
BENCHMARK(Pipeline)->Unit(benchmark::kMillisecond)->Iterations(3);

void RenderBlock(benchmark::State& state)
{
    pinToOneCpu();
    ManualEngine engine(48000);
    constexpr quint32 bufferFrames = 48000 * 20;
    auto buffer = PcmBuffer::make({48000, 2}, bufferFrames);
    for (quint32 frame = 0; frame < bufferFrames; ++frame)
        buffer->channelData(0)[frame] = buffer->channelData(1)[frame] = 0.3f * float(std::sin(frame * 0.05));
    buffer->setFrameLength(bufferFrames);
    PlayerNode& node = *engine.engine->playerNode();
    node.play();
    qint64 left = 0;
    for (auto _ : state) {
        if (left < 512) {
            state.PauseTiming();
            node.scheduleBuffer(buffer, std::nullopt, CompletionType::dataConsumed, [] {});
            left += bufferFrames;
            state.ResumeTiming();
        }
        engine.output->pump(512);
        left -= 512;
        engine.output->clearCapture();
    }
}
BENCHMARK(RenderBlock)->Unit(benchmark::kMicrosecond);

} // namespace

