// One audio chunk of a Sendspin stream as the server stamped it: the server time at which it is
// to play and its bytes in the format of the last "stream/start".
#pragma once

#include <QByteArray>

namespace SendspinKit {

struct SendspinAudioChunk {
    qint64 serverMicros = 0;
    QByteArray payload;

    bool operator==(const SendspinAudioChunk&) const = default;
};

} // namespace SendspinKit
