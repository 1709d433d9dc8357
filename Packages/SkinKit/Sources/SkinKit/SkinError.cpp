/*
 * Builds the three skin errors through named factories, the only way to make one because the
 * constructor is private, and turns each into text for the user. Only unreadableArchive carries a
 * reason.
 */
#include "SkinKit/SkinError.h"

namespace SkinKit {

SkinError::SkinError(Kind kind, QString reason) : kind(kind), reason(std::move(reason)) {}

SkinError SkinError::unreadableArchive(QString reason)
{
    return SkinError(Kind::unreadableArchive, std::move(reason));
}

SkinError SkinError::modernSkin()
{
    return SkinError(Kind::modernSkin, QString());
}

SkinError SkinError::noBitmaps()
{
    return SkinError(Kind::noBitmaps, QString());
}

QString SkinError::description() const
{
    switch (kind) {
    case Kind::unreadableArchive:
        return QStringLiteral("Unreadable archive: ") + reason;
    case Kind::modernSkin:
        return QStringLiteral("Modern (Winamp 3/5) skin; not supported");
    case Kind::noBitmaps:
        return QStringLiteral("No classic skin bitmaps found");
    }
    return QString();
}

} // namespace SkinKit
