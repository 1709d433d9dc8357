// The museum's result pages on disk, one JSON file per query ("<cacheKey>.json"), so the museum
// grid shows results at once and still shows them when the service cannot be reached. A file's
// modification date, stamped by the cache's wall clock, is the page's only age; reading never
// changes it. After each store the folder is brought within an entry limit and a byte budget,
// oldest first. Best effort: nothing is thrown or logged; whatever cannot be read is absent.
//
// Threads: page() and store() are awaited on the main thread; the file work runs on the cache's
// own serial executor, one job at a time in call order. The blocking forms (pageNow, storeNow)
// are for that executor and for tests.
#pragma once

#include "SkinMuseum/MuseumCachedPage.h"
#include "SkinMuseum/MuseumPage.h"

#include "Support/SerialExecutor.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

namespace SkinMuseum {

class MuseumResultCache {
public:
    static constexpr double defaultTTL = 86400.0; // seconds

    // Touches no file; the folder is made by the first store. `now` is the wall clock that stamps
    // files and measures their age.
    MuseumResultCache(QString directory, double ttlSeconds, qint64 maxEntries, qint64 maxBytes,
                      std::function<QDateTime()> now = &QDateTime::currentDateTimeUtc);

    // The stored page of `key` and whether it is stale; nothing for a malformed key or no usable
    // file. Never throws.
    QCoro::Task<std::optional<MuseumCachedPage>> page(QString key);
    // Writes the page's file, dates it, then evicts. A malformed key stores nothing. Never throws.
    QCoro::Task<void> store(MuseumPage page, QString key);

    std::optional<MuseumCachedPage> pageNow(const QString& key) const;
    void storeNow(const MuseumPage& page, const QString& key) const;

    // The file of a key: exactly 64 bytes of "0"–"9" and "a"–"f"; nothing otherwise.
    std::optional<QString> filePath(const QString& key) const;

private:
    void evict() const;

    const QString directory_;
    const double ttlSeconds_;
    const qint64 maxEntries_;
    const qint64 maxBytes_;
    const std::function<QDateTime()> now_;
    // Last: destroyed first, finishing the jobs that use the fields above.
    Support::SerialExecutor executor_;
};

} // namespace SkinMuseum
