/*
 * Checks a typed radio address with a strict Qt URL parse, then requires an http or https scheme
 * and a host, and picks a display name.
 */
#include "MusicBackendKit/RadioURLInput.h"

#include <QUrl>

namespace MusicBackendKit::RadioURLInput {

std::optional<Accepted> parse(const QString& address, const QString& name)
{
    const QString trimmed = address.trimmed();
    const QUrl url(trimmed, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return std::nullopt;
    const QString host = url.host();
    if (host.isEmpty())
        return std::nullopt;
    const QString trimmedName = name.trimmed();
    // A blank or white-space-only name falls back to the host, which was checked to be non-empty,
    // so the returned name is never empty.
    return Accepted{trimmed, trimmedName.isEmpty() ? host : trimmedName};
}

} // namespace MusicBackendKit::RadioURLInput
