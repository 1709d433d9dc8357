/*
 * Reads and writes cached result pages as "<key>.json" files, doing the file work on a serial
 * executor. page() and store() wrap pageNow and storeNow and swallow every exception, answering
 * nothing or doing nothing instead. A page's age is its file's modification time, stamped right
 * after each atomic write, and eviction then runs over the folder's ".json" files.
 */
#include "SkinMuseum/MuseumResultCache.h"

#include "SkinMuseum/MuseumCacheFolder.h"

#include "Support/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>

namespace SkinMuseum {

namespace {

// Checks the UTF-8 bytes, so a non-ASCII key fails on length or content; upper-case hex such as
// "ABCD…" is rejected, and no separator or dot can reach the path.
bool resultCacheKeyIsValid(const QString& key)
{
    const QByteArray bytes = key.toUtf8();
    if (bytes.size() != 64)
        return false;
    for (const char c : bytes)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

} // namespace

MuseumResultCache::MuseumResultCache(QString directory, double ttlSeconds, qint64 maxEntries, qint64 maxBytes,
                                     std::function<QDateTime()> now)
    : directory_(std::move(directory)),
      ttlSeconds_(ttlSeconds),
      maxEntries_(maxEntries),
      maxBytes_(maxBytes),
      now_(std::move(now)),
      executor_(QStringLiteral("MuseumResultCache"))
{
}

std::optional<QString> MuseumResultCache::filePath(const QString& key) const
{
    if (!resultCacheKeyIsValid(key))
        return std::nullopt;
    return QDir(directory_).filePath(key + QStringLiteral(".json"));
}

QCoro::Task<std::optional<MuseumCachedPage>> MuseumResultCache::page(QString key)
{
    try {
        // Any failure, including an exception coming out of the executor's job, becomes nothing.
        auto reading = executor_.run([this, key] { return pageNow(key); });
        co_return co_await std::move(reading);
    } catch (...) {
        co_return std::nullopt;
    }
}

QCoro::Task<void> MuseumResultCache::store(MuseumPage page, QString key)
{
    try {
        auto storing = executor_.run([this, page = std::move(page), key] { storeNow(page, key); });
        co_await std::move(storing);
    } catch (...) {
    }
}

std::optional<MuseumCachedPage> MuseumResultCache::pageNow(const QString& key) const
{
    const std::optional<QString> path = filePath(key);
    if (!path)
        return std::nullopt;
    // A missing file fails to open and answers nothing, the same as an unreadable one.
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (!document.isObject())
        return std::nullopt;
    std::optional<MuseumPage> page = MuseumPage::fromJson(document.object());
    if (!page)
        return std::nullopt;
    // Without a modification time the page's age cannot be judged, so the page is treated as
    // absent.
    const std::optional<qint64> modified = MuseumCacheFolder::modifiedMillis(*path);
    if (!modified)
        return std::nullopt;
    const QDateTime now = now_();
    if (!now.isValid())
        return std::nullopt;
    // Example with a TTL of 86400: a file stamped 25 hours ago is 90000 s old and stale; one
    // exactly 86400 s old is still fresh, since the comparison is strict; a clock behind the stamp
    // gives a negative age, which is fresh.
    const double ageSeconds = double(now.toMSecsSinceEpoch() - *modified) / 1000.0;
    return MuseumCachedPage{std::move(*page), ttlSeconds_ < ageSeconds};
}

void MuseumResultCache::storeNow(const MuseumPage& page, const QString& key) const
{
    const std::optional<QString> path = filePath(key);
    if (!path)
        return;
    // mkpath also succeeds when the folder already exists, so every store can call it.
    const QByteArray bytes = QJsonDocument(page.toJson()).toJson(QJsonDocument::Compact);
    if (!QDir().mkpath(directory_))
        return;
    try {
        Support::AtomicFile::write(*path, bytes);
    } catch (const Support::AtomicFileError&) {
        return;
    }
    // When the date cannot be set, the written page stays but no eviction runs.
    if (!MuseumCacheFolder::setModified(*path, now_()))
        return;
    evict();
}

void MuseumResultCache::evict() const
{
    // Only ".json" files are listed; when listing fails, nothing is evicted.
    std::optional<QList<MuseumCacheFolder::Entry>> entries = MuseumCacheFolder::list(directory_, QStringLiteral("json"));
    if (!entries)
        return;
    MuseumCacheFolder::evict(std::move(*entries), maxEntries_, maxBytes_);
}

} // namespace SkinMuseum
