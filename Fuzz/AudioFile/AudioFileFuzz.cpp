// Audio files come from folder scans, playlists and drops: opening any bytes through the safe
// FFmpeg path either reads a header or fails with an AudioFileError. The bytes are tried under
// a few extensions, since the extension steers FFmpeg's probe.
#include "AudioCore/Import/AudioFile.h"
#include "AudioCore/Import/AudioFileError.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir folder;
    for (const char* name : {"fuzz.wav", "fuzz.mp3", "fuzz.flac", "fuzz"}) {
        const QString path = folder.filePath(QString::fromLatin1(name));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(reinterpret_cast<const char*>(data), qint64(size));
        file.close();
        try {
            const AudioCore::AudioFile audio = AudioCore::AudioFile::open(path);
            if (audio.length() < 0 || audio.fileChannels() < 0 || audio.fileSampleRate() < 0)
                std::abort();
        } catch (const AudioCore::AudioFileError&) {
        }
    }
    return 0;
}
