// The screenshots of museum skins for the museum grid's cells: answered from memory (a small LRU
// of recent images), then from "<md5>.png" files on disk, and only then fetched over https, one
// shared fetch per skin however many cells ask, at most maxConcurrentFetches at once (served in
// arrival order). Fetched images go to disk within a byte budget; serving a file re-dates it, so
// the least recently served go first. The bytes are never decoded or checked here.
//
// Failures: a malformed MD5 or a non-https address is `decoding` (the address only matters when
// nothing is cached); loading failures are `offline`; a status outside 2xx is `http(status)`; an
// empty body or one over maxImageBytes is `decoding`. All callers of one fetch get its outcome;
// failures are not cached. File trouble is never reported. Nothing is logged.
//
// Threads: a QObject of the main thread; memory, the shared fetches and the slots live there.
// Every file step (read, re-date, store, eviction) runs on the cache's serial executor, in call
// order, so a later store's eviction sees an earlier re-dating. The shared fetch belongs to no
// caller: it fetches, stores and remembers even when the caller that started it has gone, and a
// caller's cancellation ends only that caller's wait.
#pragma once

#include "SkinMuseum/MuseumFetchSlots.h"
#include "SkinMuseum/MuseumScreenshotProviding.h"

#include "Support/SerialExecutor.h"
#include "Support/SingleFlight.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace SkinMuseum {

class MuseumTransport;

class MuseumScreenshotCache final : public QObject, public MuseumScreenshotProviding {
public:
    // A window capture; 300 of them in memory stay bounded.
    static constexpr qint64 maxImageBytes = 1048576;
    static constexpr std::chrono::seconds requestTimeout{15};

    // Touches no file; the folder is made by the first store. `maxConcurrentFetches` must be at
    // least 1. `now` is the wall clock that dates the files.
    MuseumScreenshotCache(QString directory, MuseumTransport& transport, QString userAgent, qint64 maxDiskBytes,
                          qint64 maxMemoryEntries, qint64 maxConcurrentFetches,
                          std::function<QDateTime()> now = &QDateTime::currentDateTimeUtc, QObject* parent = nullptr);
    ~MuseumScreenshotCache() override;

    // The file of an MD5 (32 bytes of "0"–"9" and "a"–"f"); nothing for any other text.
    std::optional<QString> fileURL(const QString& md5) const;

    // MuseumScreenshotProviding
    QCoro::Task<QByteArray> screenshot(MuseumSkin skin, Support::CancellationToken token = {}) override;

    // Memory, disk, a shared fetch, a new fetch, in that order.
    QCoro::Task<QByteArray> screenshot(QString md5, QUrl url, Support::CancellationToken token = {});

    // The MD5s in memory, least recently used first.
    QStringList memoryOrder() const { return memoryOrder_; }
    bool isInFlight(const QString& md5) const { return inFlight_.isInFlight(md5); }

private:
    // The shared work of one skin: fetch, store, remember.
    QCoro::Task<QByteArray> fetchAndKeep(QString md5, QString path, QUrl url);
    QCoro::Task<QByteArray> fetch(QUrl url);
    void remember(const QString& md5, const QByteArray& bytes);
    void touchMemory(const QString& md5);

    const QString directory_;
    MuseumTransport& transport_;
    const QString userAgent_;
    const qint64 maxDiskBytes_;
    const qint64 maxMemoryEntries_;
    const std::function<QDateTime()> now_;
    // Shared with running fetches, which may outlive the cache.
    const std::shared_ptr<MuseumFetchSlots> slots_;
    QHash<QString, QByteArray> memory_;
    QStringList memoryOrder_;
    Support::SingleFlight<QString, QByteArray> inFlight_;
    Support::SerialExecutor executor_;
};

} // namespace SkinMuseum
