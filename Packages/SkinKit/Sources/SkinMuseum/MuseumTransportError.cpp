/*
 * Maps each kind of transport failure to the sentence a user is shown. The switch names every
 * enumerator, so the empty text after it is reached only by a value outside the enum's listed
 * kinds.
 */
#include "SkinMuseum/MuseumTransportError.h"

namespace SkinMuseum {

QString MuseumTransportError::description() const
{
    switch (kind_) {
    case Kind::timedOut:
        return QStringLiteral("The request timed out.");
    case Kind::cannotConnect:
        return QStringLiteral("Could not connect to the server.");
    case Kind::insecure:
        return QStringLiteral("The address needs a secure connection.");
    case Kind::privateRedirect:
        return QStringLiteral("The server redirected to an address on this computer or its local network.");
    case Kind::tooManyRedirects:
        return QStringLiteral("The server redirected too many times.");
    case Kind::unsupportedURL:
        return QStringLiteral("The address is not supported.");
    case Kind::badResponse:
        return QStringLiteral("The server sent a bad response.");
    case Kind::bodyTooLarge:
        return QStringLiteral("The server's response was too large.");
    case Kind::other:
        return QStringLiteral("The request failed.");
    }
    return {};
}

} // namespace SkinMuseum
