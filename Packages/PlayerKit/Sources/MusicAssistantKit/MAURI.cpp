/*
 * Builds and parses the text form of a media item URI, and hashes its three fields for use as a
 * key in Qt hash containers.
 */
#include "MusicAssistantKit/MAURI.h"

#include "Support/HashCombine.h"

namespace MusicAssistantKit {

QString MAURI::string() const
{
    return provider + QStringLiteral("://") + rawValue(mediaType) + u'/' + itemID;
}

std::optional<MAURI> MAURI::parse(QStringView text)
{
    const qsizetype separator = text.indexOf(u"://");
    if (separator <= 0)
        return std::nullopt;
    const QStringView rest = text.sliced(separator + 3);
    const qsizetype slash = rest.indexOf(u'/');
    if (slash < 0)
        return std::nullopt;
    const auto kind = fromRawValue<MAMediaKind>(rest.first(slash));
    const QStringView itemID = rest.sliced(slash + 1);
    if (!kind || itemID.isEmpty())
        return std::nullopt;
    return MAURI{text.first(separator).toString(), *kind, itemID.toString()};
}

size_t qHash(const MAURI& uri, size_t seed)
{
    return Support::hashFields(seed, uri.provider, static_cast<int>(uri.mediaType), uri.itemID);
}

} // namespace MusicAssistantKit
