#include "AudioCore/AudioFile.h"

#include "AudioCore/AudioFileError.h"
#include "AudioCore/DemuxerInput.h"
#include "AudioCore/DescriptorReader.h"
#include "AudioCore/PathParts.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace AudioCore {

namespace {

constexpr int ioBufferBytes = 64 * 1024;

using Kind = AudioFileError::Kind;

Kind kindForOpenError(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
        return Kind::notFound;
    case ENXIO: // a socket or a FIFO without writer on some systems
    case ENODEV:
    case EISDIR:
        return Kind::notAudio;
    default:
        return Kind::unreadable;
    }
}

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

int openRegularFile(const QString& path)
{
    // Non-blocking so that a FIFO or a device cannot hold the open; cleared once the descriptor
    // is known to be a regular file.
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        throw AudioFileError(kindForOpenError(errno));
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        const int error = errno;
        ::close(fd);
        throw AudioFileError(kindForOpenError(error));
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        throw AudioFileError(Kind::notAudio);
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0) {
        ::close(fd);
        throw AudioFileError(Kind::unreadable);
    }
    return fd;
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

// One audio stream whose parameters the demuxer read from the header, and a known length.
bool headerIsComplete(const AVFormatContext* format)
{
    if (format->nb_streams != 1)
        return false;
    const AVStream* stream = format->streams[0];
    const AVCodecParameters* parameters = stream->codecpar;
    const bool knownLength = (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
        || (format->duration != AV_NOPTS_VALUE && format->duration > 0);
    return parameters->codec_type == AVMEDIA_TYPE_AUDIO && parameters->codec_id != AV_CODEC_ID_NONE
        && parameters->sample_rate > 0 && parameters->ch_layout.nb_channels > 0 && knownLength;
}

} // namespace

AudioFile AudioFile::open(const QString& path)
{
    auto state = std::make_unique<State>(openRegularFile(path));
    if (!state->input.prepare(&state->file, &DescriptorReader::readPacket, &DescriptorReader::seek,
                              ioBufferBytes))
        throw AudioFileError(Kind::unreadable);
    if (state->input.open(probeName(path).constData(), nullptr) < 0)
        state->failDemuxing();
    AVFormatContext* format = state->input.format();

    // Formats whose header states rate, channels and length (FLAC's STREAMINFO, WAV, AIFF, …)
    // need no stream probing, which decodes frames; the others are probed.
    if (!headerIsComplete(format) && avformat_find_stream_info(format, nullptr) < 0)
        state->failDemuxing();
    const int stream = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (stream < 0)
        state->failDemuxing();
    state->stream = stream;

    const AVStream* audio = format->streams[stream];
    if (!avcodec_find_decoder(audio->codecpar->codec_id))
        throw AudioFileError(Kind::unsupportedFormat);

    const int sampleRate = std::max(audio->codecpar->sample_rate, 0);
    state->header.sampleRate = sampleRate;
    state->header.channels = std::max(audio->codecpar->ch_layout.nb_channels, 0);
    state->header.length = lengthInFrames(format, audio, sampleRate);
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
