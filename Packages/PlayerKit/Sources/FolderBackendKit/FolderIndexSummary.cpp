/*
 * Joins the index counts into one line, each count with its singular or plural noun.
 */
#include "FolderBackendKit/FolderIndexSummary.h"

#include <QStringList>

namespace FolderBackendKit {

namespace {

QString counted(qint64 count, const char* one, const char* many)
{
    // Only exactly 1 takes the singular: 1 gives "1 artist", 0 gives "0 artists".
    return QString::number(count) + u' ' + QLatin1String(count == 1 ? one : many);
}

} // namespace

QString FolderIndexSummary::text() const
{
    QStringList parts{counted(artists, "artist", "artists"), counted(albums, "album", "albums"),
                      counted(tracks, "track", "tracks")};
    if (skipped >= 1)
        parts.append(counted(skipped, "file skipped", "files skipped"));
    return parts.join(QStringLiteral(", "));
}

} // namespace FolderBackendKit
