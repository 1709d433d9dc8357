// The player part of "client/state": volume, mute and the buffer figures the server plans with.
#pragma once

#include <QStringList>

namespace MusicAssistantKit {
class MAJSON;
class MADecodePath;
}

namespace SendspinKit {

struct SendspinPlayerState {
    qint64 volume = 0; // 0…100
    bool muted = false;
    qint64 staticDelayMs = 0;
    qint64 requiredLeadTimeMs = 0;
    qint64 minBufferMs = 0;
    QStringList supportedCommands;

    SendspinPlayerState() = default;
    // The volume clamped into 0…100, no static delay, no commands.
    SendspinPlayerState(qint64 volume, bool muted, qint64 requiredLeadTimeMs, qint64 minBufferMs);
    // Memberwise; nothing is clamped.
    SendspinPlayerState(qint64 volume, bool muted, qint64 staticDelayMs, qint64 requiredLeadTimeMs,
                        qint64 minBufferMs, QStringList supportedCommands);

    MusicAssistantKit::MAJSON toJSON() const;
    // Throws MADecodeError.
    static SendspinPlayerState fromJSON(const MusicAssistantKit::MAJSON& json,
                                        const MusicAssistantKit::MADecodePath& path);

    bool operator==(const SendspinPlayerState&) const = default;
};

} // namespace SendspinKit
