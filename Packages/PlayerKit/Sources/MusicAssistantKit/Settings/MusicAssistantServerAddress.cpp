/*
 * Implements URL identity by fully encoded text, reads stored URLs through a strict round trip,
 * and gives addresses a hash and a log form that hides their values.
 */
#include "MusicAssistantKit/Settings/MusicAssistantServerAddress.h"

#include "Support/HashCombine.h"
#include "Support/Logging.h"

#include <QDebug>

namespace MusicAssistantKit {

bool MusicAssistantServerAddress::sameURL(const QUrl& a, const QUrl& b)
{
    return urlKey(a) == urlKey(b);
}

QString MusicAssistantServerAddress::urlKey(const QUrl& url)
{
    return url.toString(QUrl::FullyEncoded);
}

std::optional<QUrl> MusicAssistantServerAddress::urlFromKey(const QString& text)
{
    const QUrl given(text, QUrl::StrictMode);
    if (!given.isValid())
        return std::nullopt;
    // Re-parsing the key gives the form that is stored as that key. The check that this form's key
    // parses back equal rejects URLs whose encoded form reads as another URL.
    const QUrl url(urlKey(given), QUrl::StrictMode);
    if (!url.isValid() || QUrl(urlKey(url), QUrl::StrictMode) != url)
        return std::nullopt;
    return url;
}

size_t qHash(const MusicAssistantServerAddress& address, size_t seed)
{
    return Support::hashFields(seed, address.baseURL, address.serverID);
}

QDebug operator<<(QDebug debug, const MusicAssistantServerAddress&)
{
    QDebugStateSaver saver(debug);
    debug.noquote().nospace() << "MusicAssistantServerAddress(" << Support::Redacted::text() << ')';
    return debug;
}

} // namespace MusicAssistantKit
