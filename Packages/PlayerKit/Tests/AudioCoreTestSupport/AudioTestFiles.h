// Writes small audio files for tests: WAV (16- and 24-bit PCM, 32-bit float) and FLAC (through
// libavcodec's encoder), with any rate, channel count and frame count (0 included), holding a
// sample counter, a sine or a constant. sampleValue() gives the value a decoder should return.
#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace AudioCoreTestSupport {

struct AudioSpec {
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
float sampleValue(const AudioSpec& spec, qint64 frame, int channel);

QByteArray wavBytes(const AudioSpec& spec);
// FLAC holds integer samples only: float32 is written as 16-bit.
QByteArray flacBytes(const AudioSpec& spec);

// Writes the bytes to folder/name and returns the full path.
QString writeFile(const QString& folder, const QString& name, const QByteArray& bytes);
QString writeWav(const QString& folder, const QString& name, const AudioSpec& spec);
QString writeFlac(const QString& folder, const QString& name, const AudioSpec& spec);

} // namespace AudioCoreTestSupport
