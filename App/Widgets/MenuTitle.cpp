/*
 * Doubles every ampersand so Qt shows the title as written.
 */
#include "MenuTitle.h"

namespace Tavlen {

QString MenuTitle::escaped(const QString& title)
{
    QString result = title;
    result.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return result;
}

} // namespace Tavlen
