#include "AudioCore/Import/AudioFile.h"

#include "AudioCore/Import/AudioFileError.h"
#include "AudioCore/Import/DemuxerInput.h"
#include "AudioCore/Import/DescriptorReader.h"
#include "AudioCore/PathParts.h"
#include "Support/RegularFile.h"

#include <cstring>
#include <optional>
#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace AudioCore {

namespace {

constexpr int ioBufferBytes = 64 * 1024;

using Kind = AudioFileError::Kind;

// The name FFmpeg sees: "input." plus a plain extension as a probe hint, else "input".
QByteArray probeName(const QString& path)
{
    const QString extension = PathParts::extension(path);
    const bool plain = !extension.isEmpty() && extension.size() <= 8
        && std::all_of(extension.begin(), extension.end(), [](QChar c) {
               return c.unicode() < 128 && c.isLetterOrNumber();
           });
    return plain ? "input." + extension.toLatin1() : QByteArray("input");
}

} // namespace

struct AudioFile::State {
    explicit State(int descriptor) : file(descriptor) {}

    DescriptorReader file; // declared first: outlives the demuxer that reads through it
    DemuxerInput input;
    int stream = -1;
    AudioFileHeader header;

    // Any failure of the demuxer after a failed read is a read error, not a format verdict.
    [[noreturn]] void failDemuxing() const
    {
        throw AudioFileError(file.readFailed() ? Kind::unreadable : Kind::notAudio);
    }
};

namespace {

// The file's descriptor; a path that is not a regular file is not audio.
int openAudioDescriptor(const QString& path)
{
    try {
        return Support::openRegularFile(path);
    } catch (const Support::RegularFileError& error) {
        switch (error.kind) {
        case Support::RegularFileError::Kind::notFound:
            throw AudioFileError(Kind::notFound);
        case Support::RegularFileError::Kind::notRegularFile:
            throw AudioFileError(Kind::notAudio);
        case Support::RegularFileError::Kind::tooLarge:
        case Support::RegularFileError::Kind::unreadable:
            break;
        }
        throw AudioFileError(Kind::unreadable);
    }
}

qint64 lengthInFrames(const AVFormatContext* format, const AVStream* stream, int sampleRate)
{
    if (sampleRate <= 0)
        return 0;
    const AVRational frames{1, sampleRate};
    qint64 length = 0;
    if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0
        && stream->time_base.num > 0 && stream->time_base.den > 0)
        length = av_rescale_q(stream->duration, stream->time_base, frames);
    else if (format->duration != AV_NOPTS_VALUE && format->duration > 0)
        length = av_rescale_q(format->duration, AV_TIME_BASE_Q, frames);
    return std::max<qint64>(length, 0); // av_rescale_q answers INT64_MIN on overflow
}

// The flac demuxer, when the file starts the way FFmpeg's own FLAC probe (libavformat 59) scores
// highest: "fLaC", then a STREAMINFO block header of the right size with plausible block sizes
// and sample rate. Such a file goes to that demuxer anyway; naming it at once spares running the
// probe of every demuxer FFmpeg has (a few hundred, several scanning the whole probe buffer),
// which costs more than the rest of the open. Every other file is probed as before.
const AVInputFormat* demuxerBySignature(int fd)
{
    unsigned char head[21];
    if (::pread(fd, head, sizeof head, 0) != ssize_t(sizeof head) || std::memcmp(head, "fLaC", 4) != 0)
        return nullptr;
    const auto be16 = [&](int at) { return (head[at] << 8) | head[at + 1]; };
    const auto be24 = [&](int at) { return (head[at] << 16) | (head[at + 1] << 8) | head[at + 2]; };
    const int blockType = head[4] & 0x7f;
    const int minBlockSize = be16(8);
    const int maxBlockSize = be16(10);
    const int sampleRate = be24(18) >> 4;
    if (blockType != 0 || be24(5) != 34 || minBlockSize < 16 || maxBlockSize < minBlockSize
        || sampleRate == 0 || sampleRate > 655350)
        return nullptr;
    static const AVInputFormat* const flac = av_find_input_format("flac");
    return flac;
}

// The rate and channel count the header states, without stream probing. FFmpeg's flac demuxer
// leaves them to the parser (that is, to probing, which decodes frames), though its STREAMINFO,
// kept as the stream's extradata, holds them.
struct StatedFormat {
    int sampleRate = 0;
    int channels = 0;
};

std::optional<StatedFormat> flacStreamInfo(const AVCodecParameters* parameters)
{
    if (parameters->codec_id != AV_CODEC_ID_FLAC || parameters->extradata_size != 34)
        return std::nullopt;
    const uint8_t* info = parameters->extradata;
    // Bytes 10-12: 20 bits of sample rate, 3 bits of channel count minus one.
    const int sampleRate = (info[10] << 12) | (info[11] << 4) | (info[12] >> 4);
    const int channels = ((info[12] >> 1) & 0x7) + 1;
    if (sampleRate <= 0)
        return std::nullopt;
    return StatedFormat{sampleRate, channels};
}

// One audio stream whose parameters the header states, and a known length: then no stream
// probing is needed.
std::optional<StatedFormat> statedFormat(const AVFormatContext* format)
{
    if (format->nb_streams != 1)
        return std::nullopt;
    const AVStream* stream = format->streams[0];
    const AVCodecParameters* parameters = stream->codecpar;
    const bool knownLength = (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
        || (format->duration != AV_NOPTS_VALUE && format->duration > 0);
    if (parameters->codec_type != AVMEDIA_TYPE_AUDIO || parameters->codec_id == AV_CODEC_ID_NONE || !knownLength)
        return std::nullopt;
    if (parameters->sample_rate > 0 && parameters->ch_layout.nb_channels > 0)
        return StatedFormat{parameters->sample_rate, parameters->ch_layout.nb_channels};
    return flacStreamInfo(parameters);
}

// Whether FFmpeg can decode the codec. avcodec_find_decoder walks the whole codec list; the
// answer never changes, and the files of one import nearly always share their codec.
bool hasDecoder(AVCodecID codec)
{
    thread_local AVCodecID lastCodec = AV_CODEC_ID_NONE;
    thread_local bool lastAnswer = false;
    if (codec != lastCodec) {
        lastAnswer = avcodec_find_decoder(codec) != nullptr;
        lastCodec = codec;
    }
    return lastAnswer;
}

} // namespace

AudioFile AudioFile::open(const QString& path)
{
    auto state = std::make_unique<State>(openAudioDescriptor(path));
    if (!state->input.prepare(&state->file, &DescriptorReader::readPacket, &DescriptorReader::seek,
                              ioBufferBytes))
        throw AudioFileError(Kind::unreadable);
    if (state->input.open(probeName(path).constData(), demuxerBySignature(state->file.descriptor())) < 0)
        state->failDemuxing();
    AVFormatContext* format = state->input.format();

    // Formats whose header states rate, channels and length (FLAC's STREAMINFO, WAV, AIFF, …)
    // need no stream probing, which decodes frames; the others are probed.
    const std::optional<StatedFormat> stated = statedFormat(format);
    if (!stated && avformat_find_stream_info(format, nullptr) < 0)
        state->failDemuxing();
    // A stated format is the one stream; av_find_best_stream would pass over a FLAC stream whose
    // rate and channels only the STREAMINFO holds.
    const int stream = stated ? 0 : av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (stream < 0)
        state->failDemuxing();
    state->stream = stream;

    const AVStream* audio = format->streams[stream];
    if (!hasDecoder(audio->codecpar->codec_id))
        throw AudioFileError(Kind::unsupportedFormat);

    const int sampleRate = stated ? stated->sampleRate : std::max(audio->codecpar->sample_rate, 0);
    state->header.sampleRate = sampleRate;
    state->header.channels = stated ? stated->channels : std::max(audio->codecpar->ch_layout.nb_channels, 0);
    state->header.length = lengthInFrames(format, audio, sampleRate);
    const AVCodecID codec = audio->codecpar->codec_id;
    const bool pcm = codec >= AV_CODEC_ID_FIRST_AUDIO && codec < AV_CODEC_ID_ADPCM_IMA_QT;
    state->header.lengthIsExact = stated && state->header.length > 0 && (codec == AV_CODEC_ID_FLAC || pcm);
    return AudioFile(std::move(state));
}

AudioFile::AudioFile(std::unique_ptr<State> state) : state_(std::move(state)) {}
AudioFile::AudioFile(AudioFile&&) noexcept = default;
AudioFile& AudioFile::operator=(AudioFile&&) noexcept = default;
AudioFile::~AudioFile() = default;

const AudioFileHeader& AudioFile::header() const
{
    return state_->header;
}

int AudioFile::descriptor() const
{
    return state_->file.descriptor();
}

AVFormatContext* AudioFile::formatContext() const
{
    return state_->input.format();
}

int AudioFile::streamIndex() const
{
    return state_->stream;
}

} // namespace AudioCore
