/*
 * Joins the given version and the product page constant into the User-Agent text; the version is
 * inserted as given, unchecked.
 */
#include "SkinMuseum/MuseumUserAgent.h"

#include "SkinMuseum/MuseumConstants.h"

namespace SkinMuseum::MuseumUserAgent {

QString make(const QString& version)
{
    return QStringLiteral("Tavlen/") + version + QStringLiteral(" (+")
        + QString::fromLatin1(MuseumConstants::productPage) + QStringLiteral(")");
}

} // namespace SkinMuseum::MuseumUserAgent
