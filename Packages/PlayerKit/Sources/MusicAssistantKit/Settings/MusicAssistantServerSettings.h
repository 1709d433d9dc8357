// A server's address paired with its token, as the backend is built from them. Every text form
// reads "MusicAssistantServerSettings(redacted)": neither the address nor the token shows.
#pragma once

#include "MusicAssistantKit/MusicAssistantToken.h"
#include "MusicAssistantKit/Settings/MusicAssistantServerAddress.h"

class QDebug;

namespace MusicAssistantKit {

struct MusicAssistantServerSettings {
    MusicAssistantServerAddress address;
    MusicAssistantToken token;

    QString description() const;

    friend bool operator==(const MusicAssistantServerSettings&, const MusicAssistantServerSettings&) = default;
};

QDebug operator<<(QDebug debug, const MusicAssistantServerSettings& settings);

} // namespace MusicAssistantKit
