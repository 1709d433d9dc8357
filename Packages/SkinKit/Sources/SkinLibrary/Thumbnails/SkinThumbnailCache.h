// The 275 × 116 thumbnails of skin archives, keyed by content hash, in three layers: memory
// (least recently used out, bounded by count and bytes, the newest always kept), the disk store
// (ThumbnailStore: PNGs and failure markers), and rendering (bounded by the RenderQueue gate, on
// a private pool of maxConcurrentRenders threads). Callers of one hash share one job. Skins
// whose render failed are remembered in memory (at most 10,000, then the set starts afresh) and
// on disk (markers), so they are not parsed again.
//
// A request: invalid hash → nothing, no I/O; first use → prepare the store (and sweep it in the
// background when sweepOnOpen); memory hit → the entry; known failure → nothing; otherwise join
// the hash's job or start one. A job: acquire the gate (newest first); mark started; produce on
// the pool (disk, else marker → known failure, else missing archive, else render: SkinError →
// marker and failure; another exception or a null image → logged, nothing remembered, no marker,
// since a transient fault must not mark a skin for ever; a rendered image is encoded and written,
// a write failure only logged); release; finish (count, insert, remember). A caller whose token
// is cancelled keeps waiting for the job's result; when it was the job's last waiter and the job
// has not started, the job is cancelled and drops (nothing, `dropped` + 1).
//
// Threads: confined to the thread that made it (the main thread, which needs an event loop); a
// memory hit answers without leaving it. The jobs hold the cache weakly: destroying the cache
// waits for the produce steps in flight, and a job finishing later does nothing (its callers get
// nothing). Paths are local file-system paths, not URLs.
#pragma once

#include "SkinLibrary/Thumbnails/SkinThumbnail.h"

#include "Support/CancellationToken.h"

#include <QCoroTask>
#include <QImage>
#include <QSize>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <optional>

namespace SkinLibrary {

class SkinThumbnailCache {
public:
    // Draws one thumbnail from an archive, on a pool thread. Throws SkinKit::SkinError when the
    // archive cannot be opened or parsed.
    using RenderFunction = std::function<QImage(const QString& archivePath)>;

    struct Statistics {
        qint64 memoryHits = 0; // requests answered from memory
        qint64 diskHits = 0;   // jobs that found the PNG on disk
        qint64 renders = 0;    // jobs that rendered a thumbnail
        qint64 failures = 0;   // jobs whose render failed (a marker was written)
        qint64 dropped = 0;    // jobs cancelled while waiting for a render slot
        qint64 evictions = 0;  // memory entries evicted by the limits
        qint64 count = 0;      // memory entries held now
        qint64 bytes = 0;      // memory bytes held now
        qint64 queued = 0;     // requests waiting at the gate now
        qint64 running = 0;    // render slots held now
        friend bool operator==(const Statistics&, const Statistics&) = default;
    };

    static constexpr qint64 thumbnailVersion = 2;
    static constexpr QSize size{275, 116};

    // Touches no file. maxConcurrentRenders and memoryLimitCount below 1 act as 1.
    SkinThumbnailCache(QString directory, qint64 version, qint64 maxConcurrentRenders, qint64 memoryLimitCount,
                       qint64 memoryLimitBytes, qint64 diskLimitBytes, bool sweepOnOpen, RenderFunction render);
    ~SkinThumbnailCache();

    SkinThumbnailCache(const SkinThumbnailCache&) = delete;
    SkinThumbnailCache& operator=(const SkinThumbnailCache&) = delete;

    // <user caches folder>/<identifier or "co.quorbel.tavlen">/SkinThumbnails.
    static QString defaultDirectory(std::optional<QString> bundleIdentifier);
    // The idle main window of the archive's skin at scale 1, clipped to its shape. Throws
    // SkinKit::SkinError.
    static QImage renderIdle(const QString& path);

    // The hash's PNG path; no file access, no check.
    QString fileURL(const QString& hash) const;
    Statistics statistics() const;
    // The memory entry; changes nothing (recency included).
    std::optional<SkinThumbnail> cached(const QString& hash) const;

    // The hash's thumbnail, or nothing; never throws.
    QCoro::Task<std::optional<SkinThumbnail>> thumbnail(const QString& hash, const QString& archivePath,
                                                        Support::CancellationToken token = {});
    // The thumbnail of the archive's content hash (the file read once, in chunks); nothing when
    // the file cannot be read.
    QCoro::Task<std::optional<SkinThumbnail>> thumbnailForFile(const QString& archivePath);

    // Empties memory and the failure set; counters, jobs and the disk stay.
    void clear();
    // Forgets a (valid) hash in memory and on disk; a job in flight still inserts its result.
    void remove(const QString& hash);
    // clear(), prepare again on the next request, and delete the folder. Throws
    // Support::PlainError.
    void removeAll();
    // Sweeps the disk store to diskLimitBytes on a worker.
    QCoro::Task<void> sweep();

    // Callers now waiting for the hash's job; 0 without a job.
    qint64 waiterCount(const QString& hash) const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace SkinLibrary
