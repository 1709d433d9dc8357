// The binary frames of a Sendspin connection. Frame layout (the legacy dialect, the only one):
//
//     offset 0   1 byte   frame type, 4 for an audio chunk
//     offset 1   8 bytes  server time in µs, signed, big-endian
//     offset 9   the rest the audio bytes, passed on unchanged
//
// The parser does not look at the payload; it keeps no state. Pure; any thread.
#pragma once

#include "SendspinKit/SendspinAudioChunk.h"

#include <QByteArrayView>

#include <optional>

namespace SendspinKit {

class SendspinWire {
public:
    enum class Dialect { legacy };

    static constexpr qsizetype audioHeaderLength = 9;

    // An empty frame or one whose first byte is not 4 gives none. A frame of type 4 shorter
    // than the header throws SendspinError malformed("audio"). Any time is kept as it is.
    static std::optional<SendspinAudioChunk> parseAudioChunk(QByteArrayView frame,
                                                            Dialect dialect = Dialect::legacy);
};

} // namespace SendspinKit
