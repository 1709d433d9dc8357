// The one audio format a Sendspin player advertises.
#pragma once

#include <QString>

namespace SendspinKit {

struct SendspinAudioFormat {
    QString codec;
    int channels = 0;
    int sampleRate = 0; // hertz
    int bitDepth = 0;

    bool operator==(const SendspinAudioFormat&) const = default;
};

} // namespace SendspinKit
