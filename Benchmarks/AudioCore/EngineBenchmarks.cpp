// The engine's render cost, pinned to one CPU.
// - Pipeline: 60 s of 44.1 kHz stereo FLAC (tones and noise) rendered in manual mode at 48 kHz
//   through decode, resampling, the "Rock" equalizer, volume and the analyser tap. Target: at
//   least 300x real time (`realtime_x`), and no slower than FFmpeg doing the same work in this
//   process: the file decoded by libavcodec through a libavfilter graph of the same ten
//   `equalizer` filters and `aresample` to 48 kHz, timed in the same run on the same CPU.
//   `time_ratio_to_libavfilter` is our time over the peer's (target at most 1.0).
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
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <numbers>
#include <random>
#include <sched.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}

using namespace AudioCore;

namespace {

constexpr int fileRate = 44100;
constexpr int seconds = 60;

// sched_getcpu returns the CPU the thread runs on now, and an affinity of pid 0 applies to the
// calling thread. All later timing therefore stays on that one CPU.
void pinToOneCpu()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(sched_getcpu(), &set);
    sched_setaffinity(0, sizeof set, &set);
}

// Looks up the built-in preset named "Rock". The literal gains are used only when no built-in
// preset has that name.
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
    // Stereo, 44.1 kHz, interleaved 16-bit. If the encoder cannot be opened, an empty array is
    // returned and no FLAC is written.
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
    // The fixed seed 7 gives the same noise in every run, so every run encodes identical audio.
    std::mt19937 noise(7);
    std::uniform_real_distribution<double> spread(-0.05, 0.05);
    const auto drain = [&] {
        while (avcodec_receive_packet(context, packet) == 0) {
            stream.append(reinterpret_cast<const char*>(packet->data), packet->size);
            av_packet_unref(packet);
        }
    };
    const qint64 total = qint64(fileRate) * seconds;
    // Steps by the encoder's frame size over 44100 × 60 = 2,646,000 samples. The last frame takes
    // only the remaining total − start samples.
    for (qint64 start = 0; start < total; start += context->frame_size) {
        frame->nb_samples = int(std::min<qint64>(context->frame_size, total - start));
        frame->format = context->sample_fmt;
        av_channel_layout_copy(&frame->ch_layout, &context->ch_layout);
        // A fresh buffer is needed for each frame, because av_frame_unref at the end of the loop
        // releases it.
        av_frame_get_buffer(frame, 0);
        auto* samples = reinterpret_cast<int16_t*>(frame->data[0]);
        for (int index = 0; index < frame->nb_samples; ++index) {
            const double t = double(start + index) / fileRate;
            const double value = 0.3 * std::sin(2 * std::numbers::pi * 220 * t) + 0.2 * std::sin(2 * std::numbers::pi * 3100 * t)
                + spread(noise);
            // Interleaved S16 puts sample i of the left channel at 2i and of the right at 2i+1,
            // and both get the same value. The peak is 0.3 + 0.2 + 0.05 = 0.55, about 18,022, so
            // the value never clips.
            samples[2 * index] = samples[2 * index + 1] = int16_t(std::lround(value * 32767));
        }
        avcodec_send_frame(context, frame);
        drain();
        av_frame_unref(frame);
    }
    // A null frame puts the encoder into flushing, and the drain collects the packets it still
    // holds.
    avcodec_send_frame(context, nullptr);
    drain();
    // A raw FLAC stream needs its header: "fLaC" and the STREAMINFO block from the encoder.
    QByteArray header("fLaC");
    const QByteArray info(reinterpret_cast<const char*>(context->extradata), context->extradata_size);
    header.append(char(0x80)); // last metadata block, STREAMINFO
    header.append(char(0));
    header.append(char(0));
    // The two zero bytes and this byte form the 24-bit block length. That holds only while the
    // extradata is under 256 bytes.
    header.append(char(info.size()));
    header.append(info);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&context);
    return header + stream;
}

const QString& flacPath()
{
    // Both statics live until the process exits. The file is written once, on the first call, and
    // every iteration and the peer read that same file.
    static QTemporaryDir folder;
    static const QString path = [] {
        const QString made = QDir(folder.path()).filePath("pipeline.flac");
        QFile file(made);
        // If the file cannot be opened, the path is still returned, and the later opens of that
        // path fail.
        if (file.open(QIODevice::WriteOnly))
            file.write(toneAndNoiseFlac());
        return made;
    }();
    return path;
}

struct ManualEngine {
    explicit ManualEngine(double rate)
    {
        // The raw pointer is taken before ownership moves into the engine. The benchmarks then
        // pump and clear the output through it.
        auto made = std::make_unique<ManualRenderOutput>(clock, rate);
        output = made.get();
        engine = std::make_unique<AudioEngine>(std::move(made));
        // Builds player → equalizer → main mixer, in stereo at the engine's rate. The Winamp bands
        // are configured before Rock is applied to them.
        engine->attach(*engine->playerNode());
        engine->attach(*engine->equalizerUnit());
        engine->connect(*engine->playerNode(), *engine->equalizerUnit(), {rate, 2});
        engine->connect(*engine->equalizerUnit(), *engine->mainMixer(), {rate, 2});
        engine->equalizerUnit()->configureWinampBands();
        engine->equalizerUnit()->apply(rock());
        engine->mainMixer()->setOutputVolume(0.8f);
        engine->playerNode()->setPan(-0.2f);
        engine->start();
        // Installs the tap on the mixer's bus 0 at the same rate, with the same arguments as the
        // analyzer benchmarks.
        tap.install(engine->mainMixer(), 0, rate);
    }

    Support::ManualClock clock;
    ManualRenderOutput* output = nullptr;
    AnalyzerTap tap{1024, 32768};
    std::unique_ptr<AudioEngine> engine;
};

QString peerFilters()
{
    QStringList filters;
    const EQState state = rock();
    // One FFmpeg equalizer filter per band: t=o gives the width w in octaves, and g is the band's
    // Rock gain in dB.
    for (int band = 0; band < 10; ++band) {
        filters << QStringLiteral("equalizer=f=%1:t=o:w=%2:g=%3")
                       .arg(double(EQBands::frequencies[size_t(band)]))
                       .arg(double(EQBands::bandwidths[size_t(band)]))
                       .arg(double(state.gains()[band]));
    }
    // The resampler comes last in the chain, and the 48000 matches the rate of ManualEngine in
    // Pipeline.
    filters << "aresample=48000";
    return filters.join(',');
}

// The peer: the file decoded with libavformat and libavcodec and run through a libavfilter graph
// of the same filters, one thread throughout. Returns the seconds from opening the file to the
// last filtered frame, or a negative number when FFmpeg refuses a step.
double peerSeconds(const QString& path)
{
    // The clock starts before the file is opened, so probing and opening count in the peer's time.
    const auto start = std::chrono::steady_clock::now();
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, QFile::encodeName(path).constData(), nullptr, nullptr) < 0)
        return -1;
    AVCodecContext* decoder = nullptr;
    AVFilterGraph* graph = avfilter_graph_alloc();
    AVFilterInOut* outputs = avfilter_inout_alloc();
    AVFilterInOut* inputs = avfilter_inout_alloc();
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    AVFrame* filtered = av_frame_alloc();
    AVFilterContext* source = nullptr;
    AVFilterContext* sink = nullptr;
    // Stays at -1 unless every step below succeeds, and only the last step sets it.
    double seconds = -1;
    const auto drainSink = [&] {
        while (av_buffersink_get_frame(sink, filtered) >= 0) {
            benchmark::DoNotOptimize(filtered->data[0]);
            av_frame_unref(filtered);
        }
    };
    const auto decodeAndFilter = [&] {
        // Pushes each decoded frame into the graph and drains the sink right away, so filtered
        // frames do not pile up in the graph.
        while (avcodec_receive_frame(decoder, frame) == 0) {
            if (av_buffersrc_add_frame(source, frame) < 0)
                return false;
            drainSink();
        }
        return true;
    };
    // The do/while(false) block lets each failing step break out to the shared cleanup after it.
    do {
        if (avformat_find_stream_info(format, nullptr) < 0)
            break;
        const AVCodec* codec = nullptr;
        const int stream = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
        if (stream < 0)
            break;
        decoder = avcodec_alloc_context3(codec);
        avcodec_parameters_to_context(decoder, format->streams[stream]->codecpar);
        decoder->thread_count = 1;
        if (avcodec_open2(decoder, codec, nullptr) < 0)
            break;

        char layout[64];
        av_channel_layout_describe(&decoder->ch_layout, layout, sizeof layout);
        // Describes the decoder's output to abuffer: rate, sample format, layout, and a time base
        // of one tick per sample.
        const QByteArray sourceArguments = QStringLiteral("sample_rate=%1:sample_fmt=%2:channel_layout=%3:time_base=1/%1")
                                               .arg(decoder->sample_rate)
                                               .arg(QLatin1String(av_get_sample_fmt_name(decoder->sample_fmt)))
                                               .arg(QLatin1String(layout))
                                               .toLatin1();
        graph->nb_threads = 1;
        if (avfilter_graph_create_filter(&source, avfilter_get_by_name("abuffer"), "in", sourceArguments.constData(),
                                         nullptr, graph) < 0
            || avfilter_graph_create_filter(&sink, avfilter_get_by_name("abuffersink"), "out", nullptr, nullptr, graph) < 0)
            break;
        // outputs names the source's open pad "in" and inputs names the sink's pad "out". The
        // parser links the filter chain between them.
        outputs->name = av_strdup("in");
        outputs->filter_ctx = source;
        inputs->name = av_strdup("out");
        inputs->filter_ctx = sink;
        if (avfilter_graph_parse_ptr(graph, peerFilters().toLatin1().constData(), &inputs, &outputs, nullptr) < 0
            || avfilter_graph_config(graph, nullptr) < 0)
            break;

        bool failed = false;
        // Packets from other streams are unreferenced without decoding, and any failure stops the
        // read loop.
        while (!failed && av_read_frame(format, packet) >= 0) {
            if (packet->stream_index == stream)
                failed = avcodec_send_packet(decoder, packet) < 0 || !decodeAndFilter();
            av_packet_unref(packet);
        }
        if (failed)
            break;
        // A null packet flushes the decoder. A null frame then ends the source, so the filters
        // release what they still hold before the last drain.
        avcodec_send_packet(decoder, nullptr);
        if (!decodeAndFilter() || av_buffersrc_add_frame(source, nullptr) < 0)
            break;
        drainSink();
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    } while (false);
    // This cleanup runs whether the block above finished or broke early.
    av_frame_free(&filtered);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avfilter_inout_free(&inputs);
    avfilter_inout_free(&outputs);
    avfilter_graph_free(&graph);
    avcodec_free_context(&decoder);
    avformat_close_input(&format);
    return seconds;
}

void Pipeline(benchmark::State& state)
{
    pinToOneCpu();
    const QString path = flacPath();
    double ourSeconds = 0;
    double peerTotal = 0;
    for (auto _ : state) {
        // The engine is built and the file opened inside the timed loop, but ourSeconds starts
        // only after both, just before scheduling.
        ManualEngine engine(48000);
        const AudioFile file = AudioFile::open(path);
        bool done = false;
        const auto start = std::chrono::steady_clock::now();
        engine.engine->playerNode()->scheduleSegment(file, 0, PlayerNode::toEndOfFile, CompletionType::dataConsumed,
                                                     [&] { done = true; });
        engine.engine->playerNode()->play();
        // Renders one second at 48 kHz per pump, about 60 pumps for the file, until the completion
        // callback sets done. Clearing the capture each time keeps its memory from growing.
        while (!done) {
            engine.output->pump(48000);
            engine.output->clearCapture();
        }
        ourSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

        // The peer alternates with ours, so both see the same load.
        state.PauseTiming();
        // Pausing keeps the peer out of the benchmark's own time, while peerTotal records it
        // separately.
        const double peer = peerSeconds(path);
        state.ResumeTiming();
        if (peer < 0) {
            state.SkipWithError("the libavfilter peer could not run");
            return;
        }
        peerTotal += peer;
    }
    // For example, 3 iterations taking 0.5 s in all give 60 × 3 / 0.5 = 360.
    state.counters["realtime_x"] = double(::seconds) * double(state.iterations()) / ourSeconds;
    state.counters["peer_realtime_x"] = double(::seconds) * double(state.iterations()) / peerTotal;
    // For example, 0.5 s against 0.6 s gives about 0.83, which is within the target of at most
    // 1.0.
    state.counters["time_ratio_to_libavfilter"] = ourSeconds / peerTotal;
}
// A fixed count of three iterations, each rendering the whole 60 s file and running the peer once.
BENCHMARK(Pipeline)->Unit(benchmark::kMillisecond)->Iterations(3);

void RenderBlock(benchmark::State& state)
{
    pinToOneCpu();
    ManualEngine engine(48000);
    // Twenty seconds at 48 kHz is 960,000 frames of the same sine on both channels, scheduled
    // again and again below.
    constexpr quint32 bufferFrames = 48000 * 20;
    auto buffer = PcmBuffer::make({48000, 2}, bufferFrames);
    for (quint32 frame = 0; frame < bufferFrames; ++frame)
        buffer->channelData(0)[frame] = buffer->channelData(1)[frame] = 0.3f * float(std::sin(frame * 0.05));
    buffer->setFrameLength(bufferFrames);
    PlayerNode& node = *engine.engine->playerNode();
    node.play();
    qint64 left = 0;
    for (auto _ : state) {
        // left counts the frames still scheduled. 960,000 / 512 = 1875 blocks, after which left
        // reaches 0 and another copy is scheduled with the timing paused.
        if (left < 512) {
            state.PauseTiming();
            node.scheduleBuffer(buffer, std::nullopt, CompletionType::dataConsumed, [] {});
            left += bufferFrames;
            state.ResumeTiming();
        }
        // One 512-frame block per iteration, with the capture cleared after each.
        engine.output->pump(512);
        left -= 512;
        engine.output->clearCapture();
    }
}
BENCHMARK(RenderBlock)->Unit(benchmark::kMicrosecond);

} // namespace

