// What the player role of this client accepts, announced in the hello.
#pragma once

#include "SendspinKit/Messages/SendspinAudioFormat.h"

#include <QList>
#include <QStringList>

namespace SendspinKit {

struct SendspinPlayerSupport {
    QList<SendspinAudioFormat> supportedFormats;
    qint64 bufferCapacity = 0; // bytes
    QStringList supportedCommands;

    MusicAssistantKit::MAJSON toJSON() const;
    // Throws MADecodeError.
    static SendspinPlayerSupport fromJSON(const MusicAssistantKit::MAJSON& json,
                                          const MusicAssistantKit::MADecodePath& path);

    bool operator==(const SendspinPlayerSupport&) const = default;
};

} // namespace SendspinKit
