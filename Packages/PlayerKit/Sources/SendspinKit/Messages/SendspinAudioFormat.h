// One audio format a Sendspin player advertises in its hello.
#pragma once

#include <QString>

namespace MusicAssistantKit {
class MAJSON;
class MADecodePath;
}

namespace SendspinKit {

struct SendspinAudioFormat {
    QString codec;
    qint64 channels = 0;
    qint64 sampleRate = 0; // hertz
    qint64 bitDepth = 0;

    MusicAssistantKit::MAJSON toJSON() const;
    // Throws MADecodeError.
    static SendspinAudioFormat fromJSON(const MusicAssistantKit::MAJSON& json,
                                        const MusicAssistantKit::MADecodePath& path);

    bool operator==(const SendspinAudioFormat&) const = default;
};

} // namespace SendspinKit
