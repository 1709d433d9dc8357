// The file steps the two museum caches share: modification dates in milliseconds (set and read
// back exactly, so "exactly ttl old" is still fresh), the listing of one suffix, and eviction of
// the oldest files down to an entry limit and a byte budget. Best effort throughout: failures are
// answered as nothing or ignored, never thrown or logged. Blocking; called on a cache's executor.
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <limits>
#include <optional>

namespace SkinMuseum {

class MuseumCacheFolder {
public:
    struct Entry {
        QString path;
        // Milliseconds since the epoch; the distant past when the date could not be read.
        qint64 modifiedMillis = std::numeric_limits<qint64>::min();
        qint64 bytes = 0; // 0 when the size could not be read
    };

    // Sets the file's modification (and access) date, to the millisecond. False on failure.
    static bool setModified(const QString& path, const QDateTime& date);
    // The file's modification date in milliseconds since the epoch; nothing when unreadable.
    static std::optional<qint64> modifiedMillis(const QString& path);

    // The regular, non-hidden files directly in `directory` whose suffix is exactly `suffix`, in
    // name order (the listing order). Nothing when the folder cannot be listed.
    static std::optional<QList<Entry>> list(const QString& directory, const QString& suffix);

    // Sorts `entries` by date, oldest first, keeping the listing order of equal dates, and deletes
    // from the oldest while more than `maxEntries` remain or their bytes exceed `maxBytes`. A
    // failed deletion still counts as removed.
    static void evict(QList<Entry> entries, qint64 maxEntries, qint64 maxBytes);
};

} // namespace SkinMuseum
