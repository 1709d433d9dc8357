// Real, tagged audio files for the folder index tests and benchmark, over AudioCoreTestSupport:
// FLAC with Xiph comments, WAV with an ID3v2 chunk (or one holding only TPOS), M4A with MP4
// atoms written by TagLib (trkn as a number pair, so (0, 12) can be written), pictures embedded
// or not, and random bytes under an audio name.
#pragma once

#include "AudioCoreTestSupport/AudioTestFiles.h"
#include "AudioCoreTestSupport/TestTags.h"

#include <QString>

#include <optional>

namespace FolderBackendKitTestSupport {

struct TaggedAudio {
    // `seconds` of a sine at 44.1 kHz, stereo.
    static AudioCoreTestSupport::TestAudioFormat format(double seconds = 0.2);

    // Each writes folder/name (parents created), tags it and returns the path; empty on failure.
    static QString flac(const QString& folder, const QString& name,
                        const AudioCoreTestSupport::TestTags& tags = {}, double seconds = 0.2);
    static QString wav(const QString& folder, const QString& name,
                       const AudioCoreTestSupport::TestTags& tags = {}, double seconds = 0.2);
    // A WAV whose ID3v2 chunk holds the one frame TPOS with `disc`.
    static QString wavWithDiscOnly(const QString& folder, const QString& name, const QString& disc);
    // An M4A; `trackNumber` and `trackTotal` written as the trkn pair when given.
    static QString m4a(const QString& folder, const QString& name,
                       const AudioCoreTestSupport::TestTags& tags = {},
                       std::optional<std::pair<int, int>> trackNumber = std::nullopt);
    // `size` random bytes (a fixed seed).
    static QString noise(const QString& folder, const QString& name, int size = 4096);
};

} // namespace FolderBackendKitTestSupport
