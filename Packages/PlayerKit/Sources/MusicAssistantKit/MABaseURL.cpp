/*
 * Joins a fixed suffix onto a base URL's encoded path and clears the query; an invalid base or
 * result gives no URL.
 */
#include "MusicAssistantKit/MABaseURL.h"

namespace MusicAssistantKit::MABaseURL {

std::optional<QUrl> endpoint(const QUrl& base, QStringView suffix)
{
    if (!base.isValid())
        return std::nullopt;
    QUrl url = base;
    QString path = url.path(QUrl::FullyEncoded);
    // A base path "/ma/" with suffix "/info" gives "/ma/info".
    if (path.endsWith(u'/'))
        path.chop(1);
    url.setPath(path + suffix.toString(), QUrl::TolerantMode);
    url.setQuery(QString());
    if (!url.isValid())
        return std::nullopt;
    return url;
}

} // namespace MusicAssistantKit::MABaseURL
