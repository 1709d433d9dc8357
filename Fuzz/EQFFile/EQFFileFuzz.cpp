// Equalizer preset library files come from users: parsing any bytes either gives presets that
// write back as whole records or fails with one of the two parse errors.
#include "AudioCore/EQ/EQFFile.h"
#include "AudioCore/EQ/EQPreset.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        const QList<AudioCore::EQPreset> presets = AudioCore::EQFFile::parse(bytes);
        const QByteArray written = AudioCore::EQFFile::serialize(presets);
        if (written.size() != AudioCore::EQFFile::headerBytes + presets.size() * AudioCore::EQFFile::recordBytes)
            std::abort();
    } catch (const AudioCore::EQFFile::ParseError&) {
    }
    return 0;
}
