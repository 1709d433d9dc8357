/*
 * Builds the two error cases that carry a payload and turns each case into the sentence a user
 * reads, folding in the status code or the service's message where the case has one.
 */
#include "SkinMuseum/MuseumError.h"

namespace SkinMuseum {

// The status is kept exactly as given, so http(404) and http(500) compare unequal.
MuseumError MuseumError::http(qint64 status)
{
    MuseumError error(Kind::http);
    error.status_ = status;
    return error;
}

MuseumError MuseumError::graphQL(QString message)
{
    MuseumError error(Kind::graphQL);
    error.message_ = std::move(message);
    return error;
}

// Every case returns a fixed sentence except http and graphQL; http(503), for example, reads "…
// (HTTP 503)."
QString MuseumError::description() const
{
    switch (kind_) {
    case Kind::http:
        return QStringLiteral("The Winamp Skin Museum returned an error (HTTP %1).").arg(status_);
    case Kind::graphQL:
        return QStringLiteral("The Winamp Skin Museum reported an error: ") + message_;
    case Kind::offline:
        return QStringLiteral("The Winamp Skin Museum can't be reached. Check your internet connection.");
    case Kind::decoding:
        return QStringLiteral("The Winamp Skin Museum sent a response Tavlen doesn't understand.");
    case Kind::checksumMismatch:
        return QStringLiteral("The download was corrupted.");
    case Kind::tooLarge:
        return QStringLiteral("The skin is too large to download.");
    case Kind::noFolder:
        return QStringLiteral("Choose a skins folder to download skins into.");
    }
    // Reached only by a Kind value outside the seven cases, such as one cast from an integer; the
    // answer is an empty string.
    return {};
}

} // namespace SkinMuseum
