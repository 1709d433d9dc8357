/*
 * Builds test audio in memory and on disk, with every format drawing its samples from
 * sampleValue(). WAV is laid out by hand. FLAC is encoded with libavcodec and wrapped in a minimal
 * container built here. MP3 and AAC in MP4 go through a libavcodec encoder and a libavformat muxer
 * that writes into a seekable memory buffer. The encoders are fed blocks of the codec's frame
 * size, the last block shorter, then flushed with a null frame so that packets they held back come
 * out.
 */
#include "AudioCoreTestSupport/AudioTestFiles.h"

#include <QDir>
#include <QFile>
#include <QtEndian>

#include <cmath>
#include <cstring>
#include <numbers>
#include <stdexcept>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
}

namespace AudioCoreTestSupport {

namespace {

// Writes a value as little-endian bytes, the order WAV uses for every multi-byte field and sample,
// whatever the host's order.
template <typename T>
void append(QByteArray& bytes, T value)
{
    char raw[sizeof(T)];
    qToLittleEndian(value, raw);
    bytes.append(raw, sizeof(T));
}

int bytesPerSample(TestAudioFormat::Encoding encoding)
{
    switch (encoding) {
    case TestAudioFormat::Encoding::pcm16:
        return 2;
    case TestAudioFormat::Encoding::pcm24:
        return 3;
    case TestAudioFormat::Encoding::float32:
        return 4;
    }
    return 2;
}

// Maps -1…1 onto signed integers `bits` wide, rounding and then clamping to the representable
// range. For 16 bits the scale is 32768, so 0.5 gives 16384 and 1.0 gives 32768, clamped to 32767.
// A counter sample (frame mod 32768)/32768 therefore comes back as exactly frame mod 32768 at 16
// bits.
qint32 quantised(float value, int bits)
{
    const double scale = double(1 << (bits - 1));
    return qint32(std::clamp(std::lround(double(value) * scale), long(-scale), long(scale - 1)));
}

// Gives the frame room for the encoder's next block: its frame size, or what is left.
void prepareFrame(AVFrame* frame, const AVCodecContext* context, qint64 framesLeft)
{
    // The callers loop only while frames remain, so framesLeft is at least 1. With 10000 frames
    // and a frame size of 4096, the blocks hold 4096, 4096 and 1808.
    frame->nb_samples = int(std::min<qint64>(context->frame_size, framesLeft));
    frame->format = context->sample_fmt;
    av_channel_layout_copy(&frame->ch_layout, &context->ch_layout);
    frame->sample_rate = context->sample_rate;
    // Allocates buffers for nb_samples in the context's format and channels; the callers unref the
    // frame after sending it, so each block gets fresh buffers.
    av_frame_get_buffer(frame, 0);
}

} // namespace

float sampleValue(const TestAudioFormat& format, qint64 frame, int)
{
    switch (format.content) {
    case TestAudioFormat::Content::counter:
        // Ramps from 0 to just below 1 and wraps every 32768 frames, so each frame within a wrap
        // has its own value.
        return float(frame % 32768) / 32768.0f;
    case TestAudioFormat::Content::sine:
        // One cycle takes sampleRate / frequencyHz frames: at the defaults, 44100 / 440 is about
        // 100.2 frames.
        return float(format.level
                     * std::sin(2.0 * std::numbers::pi * format.frequencyHz * double(frame)
                                / format.sampleRate));
    case TestAudioFormat::Content::constant:
        return float(format.level);
    }
    return 0;
}

QByteArray wavBytes(const TestAudioFormat& format)
{
    const int sampleBytes = bytesPerSample(format.encoding);
    const bool isFloat = format.encoding == TestAudioFormat::Encoding::float32;
    // At the defaults, 4410 frames × 2 channels × 2 bytes = 17640 data bytes.
    const quint32 dataBytes = quint32(format.frames * format.channels * sampleBytes);

    QByteArray bytes;
    bytes.append("RIFF");
    // The RIFF size counts everything after itself: the 4-byte WAVE tag, the 8-byte fmt header,
    // its 16-byte body and the 8-byte data header, 36 in all, plus the samples.
    append<quint32>(bytes, 36 + dataBytes);
    bytes.append("WAVEfmt ");
    append<quint32>(bytes, 16);
    // Format tag 3 marks IEEE float samples and tag 1 integer PCM.
    append<quint16>(bytes, isFloat ? 3 : 1);
    append<quint16>(bytes, quint16(format.channels));
    append<quint32>(bytes, quint32(format.sampleRate));
    // Byte rate, then block align: at the defaults, 44100 × 2 × 2 = 176400 bytes a second and 4
    // bytes a frame.
    append<quint32>(bytes, quint32(format.sampleRate * format.channels * sampleBytes));
    append<quint16>(bytes, quint16(format.channels * sampleBytes));
    append<quint16>(bytes, quint16(sampleBytes * 8));
    bytes.append("data");
    append<quint32>(bytes, dataBytes);

    // Samples are interleaved: every channel of frame 0, then every channel of frame 1, and so on.
    for (qint64 frame = 0; frame < format.frames; ++frame) {
        for (int channel = 0; channel < format.channels; ++channel) {
            const float value = sampleValue(format, frame, channel);
            switch (format.encoding) {
            case TestAudioFormat::Encoding::pcm16:
                append<qint16>(bytes, qint16(quantised(value, 16)));
                break;
            case TestAudioFormat::Encoding::pcm24: {
                const qint32 sample = quantised(value, 24);
                // 24-bit samples have no native type, so the low three bytes of the
                // two's-complement value go out little-endian; the third byte carries the sign of
                // negative values.
                bytes.append(char(sample & 0xff));
                bytes.append(char((sample >> 8) & 0xff));
                bytes.append(char((sample >> 16) & 0xff));
                break;
            }
            case TestAudioFormat::Encoding::float32:
                append<float>(bytes, value);
                break;
            }
        }
    }
    return bytes;
}

QByteArray flacBytes(const TestAudioFormat& format)
{
    const bool wide = format.encoding == TestAudioFormat::Encoding::pcm24;
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_FLAC);
    AVCodecContext* context = codec ? avcodec_alloc_context3(codec) : nullptr;
    if (!context)
        throw std::runtime_error("no FLAC encoder");
    context->sample_rate = format.sampleRate;
    av_channel_layout_default(&context->ch_layout, format.channels);
    context->sample_fmt = wide ? AV_SAMPLE_FMT_S32 : AV_SAMPLE_FMT_S16;
    // The encoder takes 24-bit samples in a 32-bit sample format, and bits_per_raw_sample tells it
    // how many of those bits are real.
    context->bits_per_raw_sample = wide ? 24 : 16;
    if (avcodec_open2(context, codec, nullptr) < 0) {
        avcodec_free_context(&context);
        throw std::runtime_error("FLAC encoder refused the format");
    }

    QByteArray frames;
    // Starts from the STREAMINFO the encoder wrote on opening; 34 bytes is that block's fixed
    // size. That copy is written before the total sample count is known, so drain() replaces it
    // when a newer one arrives.
    QByteArray streamInfo(reinterpret_cast<const char*>(context->extradata), 34);
    AVPacket* packet = av_packet_alloc();
    auto drain = [&] {
        while (avcodec_receive_packet(context, packet) == 0) {
            // The flush packet carries the final STREAMINFO (with the total count) as side data.
            size_t infoSize = 0;
            if (const uint8_t* info = av_packet_get_side_data(
                    packet, AV_PKT_DATA_NEW_EXTRADATA, &infoSize); info && infoSize >= 34)
                streamInfo = QByteArray(reinterpret_cast<const char*>(info), 34);
            // Packets with no payload add nothing, so only encoded frames are appended.
            if (packet->size > 0)
                frames.append(reinterpret_cast<const char*>(packet->data), packet->size);
            av_packet_unref(packet);
        }
    };

    AVFrame* frame = av_frame_alloc();
    // With zero frames this loop never runs, and only the flush below is sent.
    for (qint64 start = 0; start < format.frames; start += context->frame_size) {
        prepareFrame(frame, context, format.frames - start);
        for (int i = 0; i < frame->nb_samples; ++i) {
            for (int channel = 0; channel < format.channels; ++channel) {
                const float value = sampleValue(format, start + i, channel);
                const int index = i * format.channels + channel;
                if (wide)
                    reinterpret_cast<qint32*>(frame->data[0])[index] = quantised(value, 24) * 256;
                else
                    reinterpret_cast<qint16*>(frame->data[0])[index] = qint16(quantised(value, 16));
            }
        }
        frame->pts = start;
        avcodec_send_frame(context, frame);
        drain();
        av_frame_unref(frame);
    }
    // A null frame flushes the encoder, and the final drain collects what it held back, including
    // the completed STREAMINFO.
    avcodec_send_frame(context, nullptr);
    drain();

    QByteArray bytes("fLaC");
    bytes.append(char(0x80)); // last metadata block, type STREAMINFO
    // The block header's last three bytes are its big-endian length, 34.
    bytes.append(char(0));
    bytes.append(char(0));
    bytes.append(char(34));
    bytes.append(streamInfo);
    bytes.append(frames);

    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&context);
    return bytes;
}

namespace {

// A seekable in-memory output, so that muxers can go back and fill in their headers (the MP3
// Info frame, the MP4 index).
struct MemoryOutput {
    QByteArray bytes;
    qint64 position = 0;

    // Writes at the current position and grows the buffer when the write runs past the end. After
    // a seek back it overwrites bytes in place, which is how a muxer patches its header.
    static int write(void* opaque, uint8_t* data, int size)
    {
        auto* output = static_cast<MemoryOutput*>(opaque);
        const qint64 end = output->position + size;
        if (end > output->bytes.size())
            output->bytes.resize(end);
        std::memcpy(output->bytes.data() + output->position, data, size_t(size));
        output->position = end;
        return size;
    }

    static int64_t seek(void* opaque, int64_t offset, int whence)
    {
        auto* output = static_cast<MemoryOutput*>(opaque);
        // AVSEEK_FORCE is masked off so the plain seek modes still match; AVSEEK_SIZE asks for the
        // total length and leaves the position where it is.
        switch (whence & ~AVSEEK_FORCE) {
        case AVSEEK_SIZE:
            return output->bytes.size();
        case SEEK_SET:
            output->position = offset;
            break;
        case SEEK_CUR:
            output->position += offset;
            break;
        case SEEK_END:
            output->position = output->bytes.size() + offset;
            break;
        default:
            return -1;
        }
        return output->position;
    }
};

QByteArray encodedBytes(const TestAudioFormat& format, const char* encoderName, const char* muxerName)
{
    const AVCodec* codec = avcodec_find_encoder_by_name(encoderName);
    if (!codec)
        throw std::runtime_error("encoder missing");
    AVFormatContext* container = nullptr;
    if (avformat_alloc_output_context2(&container, nullptr, muxerName, nullptr) < 0)
        throw std::runtime_error("muxer missing");
    MemoryOutput output;
    // The I/O context writes through MemoryOutput's callbacks: the flag 1 makes it writable, and
    // the seek callback lets the muxer go back to earlier bytes.
    auto* ioBuffer = static_cast<unsigned char*>(av_malloc(65536));
    container->pb = avio_alloc_context(ioBuffer, 65536, 1, &output, nullptr, &MemoryOutput::write,
                                       &MemoryOutput::seek);

    AVCodecContext* context = avcodec_alloc_context3(codec);
    context->sample_rate = format.sampleRate;
    av_channel_layout_default(&context->ch_layout, format.channels);
    context->sample_fmt = AV_SAMPLE_FMT_FLTP;
    context->bit_rate = 128000;
    // With a time base of one over the sample rate, a frame's pts is simply its first frame index,
    // as set below.
    context->time_base = AVRational{1, format.sampleRate};
    // Muxers that set AVFMT_GLOBALHEADER want the codec setup in the stream header, so the encoder
    // must be asked for it before it opens.
    if (container->oformat->flags & AVFMT_GLOBALHEADER)
        context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(context, codec, nullptr) < 0)
        throw std::runtime_error("encoder refused the format");
    AVStream* stream = avformat_new_stream(container, nullptr);
    avcodec_parameters_from_context(stream->codecpar, context);
    stream->time_base = context->time_base;
    if (avformat_write_header(container, nullptr) < 0)
        throw std::runtime_error("muxer refused the header");

    AVPacket* packet = av_packet_alloc();
    auto drain = [&] {
        while (avcodec_receive_packet(context, packet) == 0) {
            // Packets come out in the encoder's time base and are rescaled to the stream's, which
            // the muxer may have changed when it wrote the header.
            av_packet_rescale_ts(packet, context->time_base, stream->time_base);
            packet->stream_index = stream->index;
            av_interleaved_write_frame(container, packet);
        }
    };
    AVFrame* frame = av_frame_alloc();
    for (qint64 start = 0; start < format.frames; start += context->frame_size) {
        prepareFrame(frame, context, format.frames - start);
        for (int channel = 0; channel < format.channels; ++channel) {
            // FLTP is planar, so each channel fills its own plane in data[channel] instead of
            // interleaving.
            auto* samples = reinterpret_cast<float*>(frame->data[channel]);
            for (int i = 0; i < frame->nb_samples; ++i)
                samples[i] = sampleValue(format, start + i, channel);
        }
        frame->pts = start;
        avcodec_send_frame(context, frame);
        drain();
        av_frame_unref(frame);
    }
    avcodec_send_frame(context, nullptr);
    drain();
    // The trailer lets the muxer seek back and complete what the header left open.
    av_write_trailer(container);

    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&context);
    // avio_context_free leaves the I/O buffer alone, so the buffer is freed first through pb,
    // which holds the current allocation. The container is freed last.
    av_freep(&container->pb->buffer);
    avio_context_free(&container->pb);
    avformat_free_context(container);
    return output.bytes;
}

} // namespace

bool canWriteMp3()
{
    // MP3 is written only through LAME; tests can check this first, because mp3Bytes() throws
    // without it.
    return avcodec_find_encoder_by_name("libmp3lame") != nullptr;
}

QByteArray mp3Bytes(const TestAudioFormat& format)
{
    return encodedBytes(format, "libmp3lame", "mp3");
}

QByteArray aacMp4Bytes(const TestAudioFormat& format)
{
    return encodedBytes(format, "aac", "mp4");
}

QString writeFile(const QString& folder, const QString& name, const QByteArray& bytes)
{
    const QString path = QDir(folder).filePath(name);
    QFile file(path);
    // Throws when the file cannot be opened or fewer bytes than given were written; an existing
    // file is truncated.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw std::runtime_error("could not write a test file");
    return path;
}

QString writeWav(const QString& folder, const QString& name, const TestAudioFormat& format)
{
    return writeFile(folder, name, wavBytes(format));
}

QString writeFlac(const QString& folder, const QString& name, const TestAudioFormat& format)
{
    return writeFile(folder, name, flacBytes(format));
}

} // namespace AudioCoreTestSupport
