/*
 * Turns each error kind into the one sentence the user sees, filling in `detail` where the kind
 * carries one: the HTTP status, the feed field or the path that could not be written.
 */
#include "Updates/UpdateError.h"

namespace Tavlen {

QString UpdateError::description() const
{
    switch (kind) {
    case Kind::unsupportedAddress:
        return QStringLiteral("The update address is not a web address.");
    case Kind::insecureAddress:
        return QStringLiteral("The update address is not secure; updates are fetched over https only.");
    case Kind::cannotConnect:
        return QStringLiteral("The update server could not be reached.");
    case Kind::timedOut:
        return QStringLiteral("The update server did not answer in time.");
    case Kind::redirected:
        return QStringLiteral("The update server sent a redirect, which is not followed.");
    case Kind::badStatus:
        // `detail` holds the status as text, so a 404 reads "The update server answered with
        // status 404."
        return QStringLiteral("The update server answered with status %1.").arg(detail);
    case Kind::tooLarge:
        return QStringLiteral("The update server sent more data than expected.");
    case Kind::badFeed:
        // An empty detail drops the colon, so a feed refused on "url" reads "…could not be read:
        // url." while a refusal naming no field reads the plain sentence.
        return detail.isEmpty() ? QStringLiteral("The update information could not be read.")
                                : QStringLiteral("The update information could not be read: %1.").arg(detail);
    case Kind::unsignedFeed:
        return QStringLiteral("The update information is not signed by the makers of Tavlen.");
    case Kind::lengthMismatch:
        return QStringLiteral("The downloaded update is shorter than announced.");
    case Kind::badSignature:
        return QStringLiteral("The downloaded update is not signed by the makers of Tavlen.");
    case Kind::cannotSave:
        return QStringLiteral("The update could not be saved in “%1”.").arg(detail);
    }
    // Reached only for a value outside the listed kinds; the user then gets an empty description.
    return {};
}

} // namespace Tavlen
