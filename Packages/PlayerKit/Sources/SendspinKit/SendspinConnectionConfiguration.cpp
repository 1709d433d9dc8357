/*
 * Derives what a Sendspin connection needs from one configuration value: the WebSocket address,
 * the client hello and the endpoint for each attempt. Equality and the debug text are written by
 * hand, because currentEndpoint is a function and the token must never appear in output.
 */
#include "SendspinKit/SendspinConnectionConfiguration.h"

#include <QDebug>

using namespace Qt::StringLiterals;

namespace SendspinKit {

QUrl SendspinConnectionConfiguration::sendspinURL() const
{
    // An invalid base URL comes back as it is, and so does any rebuilt URL that fails validation.
    if (!baseURL.isValid())
        return baseURL;
    QUrl url = baseURL;
    const QString scheme = baseURL.scheme().toLower();
    url.setScheme(scheme == u"https" || scheme == u"wss" ? u"wss"_s : u"ws"_s);
    // The encoded form, so escapes such as %2F come back exactly as they were.
    QString path = baseURL.path(QUrl::FullyEncoded);
    if (path.endsWith(u'/'))
        path.chop(1);
    url.setPath(path + u"/sendspin"_s, QUrl::StrictMode);
    url.setQuery(QString());
    if (!url.isValid())
        return baseURL;
    return url;
}

SendspinClientHello SendspinConnectionConfiguration::hello() const
{
    return SendspinClientHello(clientID, name, deviceInfo,
                               SendspinPlayerSupport{{format}, bufferCapacity, {u"volume"_s, u"mute"_s}});
}

std::optional<SendspinConnectionConfiguration::Endpoint> SendspinConnectionConfiguration::endpointNow() const
{
    // A set provider decides alone. Its nullopt is passed on, so the caller skips the attempt
    // instead of falling back to the stored baseURL and token.
    if (currentEndpoint)
        return currentEndpoint();
    return Endpoint{baseURL, token};
}

bool SendspinConnectionConfiguration::operator==(const SendspinConnectionConfiguration& other) const
{
    return baseURL == other.baseURL && token == other.token
        && static_cast<bool>(currentEndpoint) == static_cast<bool>(other.currentEndpoint)
        && clientID == other.clientID && name == other.name && deviceInfo == other.deviceInfo
        && format == other.format && bufferCapacity == other.bufferCapacity
        && requiredLeadTimeMs == other.requiredLeadTimeMs && minBufferMs == other.minBufferMs;
}

QString SendspinConnectionConfiguration::description() const
{
    return u"SendspinConnectionConfiguration(token: redacted)"_s;
}

QDebug operator<<(QDebug debug, const SendspinConnectionConfiguration& configuration)
{
    const QDebugStateSaver saver(debug);
    debug.noquote().nospace() << configuration.description();
    return debug;
}

} // namespace SendspinKit
