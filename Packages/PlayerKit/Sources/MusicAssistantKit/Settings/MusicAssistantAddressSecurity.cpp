/*
 * Sorts a URL into one of four protections: first by its scheme, then, for any scheme other than
 * https or wss, by the kind of its host.
 */
#include "MusicAssistantKit/Settings/MusicAssistantAddressSecurity.h"

#include "Support/PlainTransportRule.h"

#include <QUrl>

namespace MusicAssistantKit {

MusicAssistantAddressSecurity::Value MusicAssistantAddressSecurity::classify(const QUrl& url)
{
    // The scheme is lower-cased first, so "HTTPS" and "WSS" also count as encrypted. Plain http
    // and ws, and any other scheme, are judged by the host alone.
    const QString scheme = url.scheme().toLower();
    if (scheme == u"https" || scheme == u"wss")
        return encrypted;
    switch (Support::PlainTransportRule::kindOf(url.host(QUrl::FullyEncoded))) {
    case Support::PlainTransportRule::HostKind::local:
        return local;
    case Support::PlainTransportRule::HostKind::tailnet:
        return tailnet;
    case Support::PlainTransportRule::HostKind::other:
        break;
    }
    return requiresTLS;
}

} // namespace MusicAssistantKit
