// Where This Mac's Sendspin player connects: the connected server's base URL and its token.
// Every text form reads "MusicAssistantSendspinEndpoint(token: redacted)", showing neither.
#pragma once

#include "MusicAssistantKit/MusicAssistantToken.h"

#include <QString>
#include <QUrl>

class QDebug;

namespace MusicAssistantKit {

struct MusicAssistantSendspinEndpoint {
    QUrl baseURL;
    MusicAssistantToken token;

    MusicAssistantSendspinEndpoint(QUrl baseURL, MusicAssistantToken token)
        : baseURL(std::move(baseURL)), token(std::move(token))
    {
    }

    QString description() const;

    friend bool operator==(const MusicAssistantSendspinEndpoint&, const MusicAssistantSendspinEndpoint&) = default;
};

QDebug operator<<(QDebug debug, const MusicAssistantSendspinEndpoint& endpoint);

} // namespace MusicAssistantKit
