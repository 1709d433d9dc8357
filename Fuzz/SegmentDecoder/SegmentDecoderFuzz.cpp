// Files that open are decoded to their end through the segment decoder, the way the engine's
// decode thread plays them: from the start and from a frame partway, to two node rates. A file
// may change rate, channels or sample format anywhere (joined files); whatever its packets
// hold, the decoder hands out equal left and right frames and ends.
#include "AudioCore/Engine/SegmentDecoder.h"
#include "AudioCore/Import/AudioFile.h"
#include "AudioCore/Import/AudioFileError.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include <fcntl.h>

extern "C" {
#include <libavformat/avformat.h>
}

namespace {

// Bounds the work per input: a tiny file may claim hours.
constexpr qint64 maximumFrames = 2 * 48000;

void decode(const AudioCore::AudioFile& file, qint64 startFrame, double nodeRate)
{
    const int descriptor = ::fcntl(file.descriptor(), F_DUPFD_CLOEXEC, 0);
    if (descriptor < 0)
        std::abort();
    const AVFormatContext* format = file.formatContext();
    AudioCore::SegmentDecoder decoder(descriptor, format ? format->iformat : nullptr, file.streamIndex(), startFrame,
                                      maximumFrames, nodeRate);
    std::vector<float> left;
    std::vector<float> right;
    while (decoder.decodeMore(left, right)) {
        if (left.size() != right.size())
            std::abort();
        left.clear();
        right.clear();
    }
    if (left.size() != right.size() || decoder.fileFramesRead() < 0 || decoder.fileFramesRead() > maximumFrames
        || decoder.nodeFramesProduced() < 0)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir folder;
    for (const char* name : {"fuzz.mp3", "fuzz"}) {
        const QString path = folder.filePath(QString::fromLatin1(name));
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        out.write(reinterpret_cast<const char*>(data), qint64(size));
        out.close();
        try {
            const AudioCore::AudioFile file = AudioCore::AudioFile::open(path);
            decode(file, 0, 44100);
            decode(file, 1000, 48000);
        } catch (const AudioCore::AudioFileError&) {
        }
    }
    return 0;
}
