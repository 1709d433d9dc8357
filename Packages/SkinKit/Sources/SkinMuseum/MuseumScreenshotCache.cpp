/*
 * Serves skin screenshots by MD5 from three tiers: an in-memory map with a recency list,
 * "<md5>.png" files on disk, and the network. Disk work runs on a serial executor, and network
 * fetches pass through a shared MuseumFetchSlots gate. A fetched image is written atomically,
 * dated, and the folder is then trimmed to a byte budget; memory hits and disk reads re-date the
 * file, so the dates follow last use. A QPointer is checked after the awaits so that a destroyed
 * cache's members are not touched.
 */
#include "SkinMuseum/MuseumScreenshotCache.h"

#include "SkinMuseum/MuseumCacheFolder.h"
#include "SkinMuseum/MuseumError.h"
#include "SkinMuseum/MuseumTransport.h"
#include "SkinMuseum/MuseumSend.h"

#include "Support/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QPointer>

namespace SkinMuseum {

namespace {

// Gives the fetch slot back however the fetch ends.
class ScreenshotSlotRelease {
public:
    // The gate is shared rather than owned, so it outlives the cache if the cache is destroyed
    // mid-fetch.
    explicit ScreenshotSlotRelease(std::shared_ptr<MuseumFetchSlots> slots) : slots_(std::move(slots)) {}
    // Runs on every exit from fetch, normal or thrown, so a slot is never kept.
    ~ScreenshotSlotRelease() { slots_->release(); }
    ScreenshotSlotRelease(const ScreenshotSlotRelease&) = delete;
    ScreenshotSlotRelease& operator=(const ScreenshotSlotRelease&) = delete;

private:
    std::shared_ptr<MuseumFetchSlots> slots_;
};

// Reads a stored image and re-dates it; nothing when it cannot be read.
std::optional<QByteArray> screenshotReadFile(const QString& path, const QDateTime& now)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    file.close();
    // A failed re-dating is ignored; the bytes are still answered.
    MuseumCacheFolder::setModified(path, now);
    return bytes;
}

// Writes, dates and evicts; any failure ends it silently.
void screenshotStoreFile(const QString& directory, const QString& path, const QByteArray& bytes,
                         const QDateTime& now, qint64 maxDiskBytes)
{
    if (!QDir().mkpath(directory))
        return;
    try {
        Support::AtomicFile::write(path, bytes);
    } catch (const Support::AtomicFileError&) {
        return;
    }
    if (!MuseumCacheFolder::setModified(path, now))
        return;
    std::optional<QList<MuseumCacheFolder::Entry>> entries = MuseumCacheFolder::list(directory, QStringLiteral("png"));
    if (!entries)
        return;
    // The entry limit is set to the largest qint64, so only the byte budget ever evicts.
    MuseumCacheFolder::evict(std::move(*entries), std::numeric_limits<qint64>::max(), maxDiskBytes);
}

} // namespace

MuseumScreenshotCache::MuseumScreenshotCache(QString directory, MuseumTransport& transport, QString userAgent,
                                             qint64 maxDiskBytes, qint64 maxMemoryEntries, qint64 maxConcurrentFetches,
                                             std::function<QDateTime()> now, QObject* parent)
    : QObject(parent),
      directory_(std::move(directory)),
      transport_(transport),
      userAgent_(std::move(userAgent)),
      maxDiskBytes_(maxDiskBytes),
      maxMemoryEntries_(maxMemoryEntries),
      now_(std::move(now)),
      slots_(std::make_shared<MuseumFetchSlots>(maxConcurrentFetches)),
      executor_(QStringLiteral("MuseumScreenshots"))
{
}

MuseumScreenshotCache::~MuseumScreenshotCache() = default;

std::optional<QString> MuseumScreenshotCache::fileURL(const QString& md5) const
{
    if (!MuseumSkin::isValidMD5(md5))
        return std::nullopt;
    return QDir(directory_).filePath(md5 + QStringLiteral(".png"));
}

QCoro::Task<QByteArray> MuseumScreenshotCache::screenshot(MuseumSkin skin, Support::CancellationToken token)
{
    return screenshot(skin.md5, skin.screenshotURL, std::move(token));
}

QCoro::Task<QByteArray> MuseumScreenshotCache::screenshot(QString md5, QUrl url, Support::CancellationToken token)
{
    const std::optional<QString> path = fileURL(md5);
    // Without a valid MD5 there is no file name, so the request is rejected before memory, disk or
    // network is tried.
    if (!path)
        throw MuseumError::decoding();

    if (const auto found = memory_.constFind(md5); found != memory_.cend()) {
        const QByteArray bytes = found.value();
        touchMemory(md5);
        // Queued, not awaited: the bytes are answered now, and a later store's eviction runs
        // after this re-dating on the same executor.
        executor_.run([path = *path, now = now_()] { MuseumCacheFolder::setModified(path, now); });
        co_return bytes;
    }

    const QPointer<MuseumScreenshotCache> self(this);
    auto reading = executor_.run([path = *path, now = now_()] { return screenshotReadFile(path, now); });
    const std::optional<QByteArray> stored = co_await std::move(reading);
    // When the cache is destroyed during the read, nothing is remembered and the call ends as
    // cancelled, even if the bytes were read.
    if (stored && self) {
        remember(md5, *stored);
        co_return *stored;
    }
    if (!self)
        throw Support::CancelledError();

    // Cancellation is checked only before the network path; answers from memory or disk ignore the
    // token.
    token.throwIfCancelled();
    auto sharing = inFlight_.run(
        md5, [this, md5, path = *path, url] { return fetchAndKeep(md5, path, url); }, token);
    co_return co_await std::move(sharing);
}

QCoro::Task<QByteArray> MuseumScreenshotCache::fetchAndKeep(QString md5, QString path, QUrl url)
{
    const QPointer<MuseumScreenshotCache> self(this);
    auto fetching = fetch(url);
    QByteArray bytes = co_await std::move(fetching);
    // After destruction the bytes are still answered, but nothing is written or remembered.
    if (!self)
        co_return bytes;
    // The job captures copies of the fields it needs, so it never reads them through `this`.
    auto storing = executor_.run([directory = directory_, path, bytes, now = now_(), budget = maxDiskBytes_] {
        screenshotStoreFile(directory, path, bytes, now, budget);
    });
    co_await std::move(storing);
    if (self)
        remember(md5, bytes);
    co_return bytes;
}

QCoro::Task<QByteArray> MuseumScreenshotCache::fetch(QUrl url)
{
    // The scheme is compared in lower case, so "HTTPS" passes and "http" fails before any slot is
    // taken.
    if (url.scheme().toLower() != u"https")
        throw MuseumError::decoding();
    MuseumRequest request;
    request.method = "GET";
    request.url = url;
    request.headers = {{"User-Agent", userAgent_.toUtf8()}};
    request.idleTimeout = requestTimeout;
    request.maxBodyBytes = maxImageBytes;
    MuseumTransport& transport = transport_;
    const std::shared_ptr<MuseumFetchSlots> slots = slots_;

    // The slot is taken only after the request is built, so a rejected address never waits in the
    // queue.
    auto acquiring = slots->acquire();
    co_await std::move(acquiring);
    const ScreenshotSlotRelease release(slots);
    auto sending = museumSend(transport, std::move(request), MuseumError::decoding());
    MuseumResponse response = co_await std::move(sending);
    // Outside 200–299 the body is empty anyway, so only the status is reported.
    if (response.status < 200 || response.status > 299)
        throw MuseumError::http(response.status);
    // An empty 2xx body is treated as no image, so nothing empty is ever stored or remembered.
    if (response.body.isEmpty())
        throw MuseumError::decoding();
    co_return std::move(response.body);
}

// Example with a limit of 2: holding a and b, remember(c) makes the order a, b, c, and a is
// dropped from both the order list and the map.
void MuseumScreenshotCache::remember(const QString& md5, const QByteArray& bytes)
{
    memory_.insert(md5, bytes);
    touchMemory(md5);
    // A limit of 0 drops every entry, including the one just added.
    while (memoryOrder_.size() > maxMemoryEntries_) {
        const QString oldest = memoryOrder_.takeFirst();
        memory_.remove(oldest);
    }
}

void MuseumScreenshotCache::touchMemory(const QString& md5)
{
    // removeAll first, so each MD5 appears at most once and its position marks its last use.
    memoryOrder_.removeAll(md5);
    memoryOrder_.append(md5);
}

} // namespace SkinMuseum
