// A local audio file opened for reading through FFmpeg, the safe way: the file is opened by us
// (never by FFmpeg), must be a regular file, and FFmpeg sees only our own I/O over that
// descriptor, a neutral name carrying the extension as a probe hint, and a whitelist of audio
// demuxers. No path or URL text reaches FFmpeg and every nested open is refused, so protocol
// prefixes, playlists and reference files cannot make it open anything else.
//
// Opening reads the header: the container probe (skipped for a FLAC signature, whose demuxer is
// named at once), then stream probing, which decodes a few frames, only when the header leaves
// the rate, the channel count or the length open. It blocks on file I/O: callers run it off the
// main thread where that matters.
#pragma once

#include <QString>
#include <QtGlobal>
#include <memory>

struct AVFormatContext;

namespace AudioCore {

// The facts of an audio file's header that tracks are built from.
struct AudioFileHeader {
    double sampleRate = 0; // hertz
    int channels = 0;
    qint64 length = 0; // sample frames; 0 when unknown
    // The length is the header's own count of frames (FLAC's STREAMINFO, the size of PCM data),
    // not an estimate: a file that decodes to much less has been cut.
    bool lengthIsExact = false;
};

class AudioFile {
public:
    // Throws AudioFileError.
    static AudioFile open(const QString& path);

    AudioFile(AudioFile&&) noexcept;
    AudioFile& operator=(AudioFile&&) noexcept;
    ~AudioFile();

    const AudioFileHeader& header() const;
    double fileSampleRate() const { return header().sampleRate; }
    int fileChannels() const { return header().channels; }
    double processingSampleRate() const { return header().sampleRate; }
    qint64 length() const { return header().length; }

    // The open descriptor, the demuxer over it and the chosen audio stream, for the decoder.
    int descriptor() const;
    AVFormatContext* formatContext() const;
    int streamIndex() const;

private:
    struct State;
    explicit AudioFile(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

} // namespace AudioCore
