// Tags written into generated test files through TagLib's property map (Vorbis comments in
// FLAC, ID3v2 in MP3 and WAV, MP4 atoms in M4A), with an optional embedded picture (a FLAC picture
// block, an ID3v2 APIC frame, an MP4 "covr" item), and MP3 files of silent frames that need no
// encoder.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace AudioCoreTestSupport {

struct TestTags {
    std::optional<QString> title;
    std::optional<QString> artist;
    std::optional<QString> album;
    std::optional<QString> trackNumber;
    std::optional<QString> discNumber;
    std::optional<QByteArray> picture = std::nullopt; // embedded as the front cover, typed "image/png"
};

// Writes the given tags into the file; false when TagLib cannot open or save it.
bool writeTags(const QString& path, const TestTags& tags);

// `frames` silent MPEG-1 Layer III frames (44100 Hz, mono, 128 kbps, 1152 samples each).
QByteArray mp3Bytes(int frames);

} // namespace AudioCoreTestSupport
