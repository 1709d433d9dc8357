// Writes small audio files for tests: WAV (16- and 24-bit PCM, 32-bit float), FLAC, MP3 (when
// libavcodec has the LAME encoder) and AAC in MP4 (with its index at the end, FFmpeg's default),
// with any rate, channel count and frame count (0 included), holding a sample counter, a sine or
// a constant. sampleValue() gives the value a lossless decoder should return.
#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace AudioCoreTestSupport {

struct TestAudioFormat {
    enum class Encoding { pcm16, pcm24, float32 };
    enum class Content {
        counter, // frame i holds (i mod 32768) / 32768 in every channel
        sine, // amplitude `level` at `frequencyHz`, the same in every channel
        constant, // `level` everywhere
    };

    int sampleRate = 44100;
    int channels = 2;
    qint64 frames = 4410;
    Encoding encoding = Encoding::pcm16;
    Content content = Content::counter;
    double level = 0.5;
    double frequencyHz = 440;
};

// The sample at one frame and channel, as a float in -1...1 before quantisation.
float sampleValue(const TestAudioFormat& format, qint64 frame, int channel);

QByteArray wavBytes(const TestAudioFormat& format);
// FLAC holds integer samples only: float32 is written as 16-bit.
QByteArray flacBytes(const TestAudioFormat& format);

// Lossy files, encoded with libavcodec and written by libavformat's muxers. The encoding is
// float, so the format's encoding is not used.
bool canWriteMp3();
QByteArray mp3Bytes(const TestAudioFormat& format);
QByteArray aacMp4Bytes(const TestAudioFormat& format);

// Writes the bytes to folder/name and returns the full path.
QString writeFile(const QString& folder, const QString& name, const QByteArray& bytes);
QString writeWav(const QString& folder, const QString& name, const TestAudioFormat& format);
QString writeFlac(const QString& folder, const QString& name, const TestAudioFormat& format);

} // namespace AudioCoreTestSupport
