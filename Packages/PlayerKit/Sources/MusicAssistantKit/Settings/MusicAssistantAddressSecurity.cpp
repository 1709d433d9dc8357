#include "MusicAssistantKit/Settings/MusicAssistantAddressSecurity.h"

#include "MusicAssistantKit/Settings/MusicAssistantAddressInput.h"

#include <QUrl>

namespace MusicAssistantKit {

MusicAssistantAddressSecurity::Value MusicAssistantAddressSecurity::classify(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == u"https" || scheme == u"wss")
        return encrypted;
    const QString host = url.host(QUrl::FullyEncoded);
    if (MusicAssistantAddressInput::isLocalHost(host))
        return local;
    if (MusicAssistantAddressInput::isTailscaleMagicDNS(host))
        return tailnet;
    return requiresTLS;
}

} // namespace MusicAssistantKit
