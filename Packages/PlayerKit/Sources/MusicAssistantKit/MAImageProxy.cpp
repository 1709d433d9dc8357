#include "MusicAssistantKit/MAImageProxy.h"

#include <QUrl>

namespace MusicAssistantKit {

qint64 MAImageProxy::size(qint64 wantedPixels)
{
    for (const qint64 allowed : allowedSizes) {
        if (allowed >= wantedPixels)
            return allowed;
    }
    return 0;
}

std::optional<QUrl> MAImageProxy::url(const QUrl& base, const QString& proxyID, qint64 size)
{
    if (!base.isValid() || base.isEmpty())
        return std::nullopt;
    QUrl result = base;
    QString path = base.path(QUrl::FullyDecoded);
    if (path.endsWith(u'/'))
        path.chop(1);
    // Set in decoded form so that "%", "?", "#", spaces and non-ASCII in the id are
    // percent-encoded and can never start a query or a fragment.
    result.setPath(path + QStringLiteral("/imageproxy/") + proxyID, QUrl::DecodedMode);
    result.setQuery(QStringLiteral("size=") + QString::number(size));
    if (!result.isValid())
        return std::nullopt;
    return result;
}

} // namespace MusicAssistantKit
