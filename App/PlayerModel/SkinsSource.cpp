/*
 * Maps each SkinsSource to its stored raw value and its title, and parses a raw value by comparing
 * it with each source's raw value in turn.
 */
#include "SkinsSource.h"

namespace Tavlen {

QString rawValue(SkinsSource source)
{
    return source == SkinsSource::museum ? QStringLiteral("museum") : QStringLiteral("library");
}

QString title(SkinsSource source)
{
    return source == SkinsSource::museum ? QStringLiteral("Museum") : QStringLiteral("Library");
}

std::optional<SkinsSource> skinsSourceFromRawValue(const QString& raw)
{
    for (SkinsSource source : allSkinsSources) {
        if (rawValue(source) == raw)
            return source;
    }
    return std::nullopt;
}

} // namespace Tavlen
