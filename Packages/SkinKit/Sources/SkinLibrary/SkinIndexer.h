// Brings the skin index into step with the archives of one skins folder (run: one index pass),
// and puts single downloaded files into it without a pass (add).
//
// A pass: list the folder (on a worker); read the stored stamps; find the changed files (new,
// other size or time, or inspected under an older parser version; every file when `full`) and
// the vanished ones (on a worker); remove the vanished; ingest the changed in batches, checking
// for cancellation before each; prune orphan skins; fill in missing MD5s (unless cancelled);
// write "last_scan" and "folder"; checkpoint; read the counts; write "last_summary"; return the
// summary. Progress: scanning → indexing (one or more) → pruning → hashing (zero or more) →
// done; the per-batch and hashing reports are throttled to one per progressInterval.
//
// A batch ingest: hash every file (boundedMap on the private pool; an unreadable file gets the
// hash of "unreadable:" + its path and the warning "Unreadable file: …"); ask the store which
// hashes it knows at parserVersion; inspect the first file of each new content (boundedMap);
// hand one outcome per file to apply() in one call.
//
// States:
//
//     idle ──run()──▶ pass ──end/failure──▶ idle
//       │                ▲
//       │ add()          │ (the add ends)
//       ▼                │
//     adding ──run()──▶ adding + pass pending
//       │
//       └──end/failure──▶ idle
//
//   run()   idle → pass; adding → adding + pass pending (the pass starts once the add ends).
//           Marks the pass at the call and clears the cancel flag then, so a cancel() or the
//           token during the wait ends the pass at its first check. Any other state:
//           passAlreadyRunning.
//   add()   idle → adding; any other state: passAlreadyRunning.
//
// Threads: the indexer is confined to the thread that calls run/add/isRunning (the main thread in
// the application, which needs an event loop) and suspends only at its co_awaits; `progress` is
// called there. cancel() may be called from any thread and never waits. Files are read on
// workers: the listing and change detection on the global pool, hashing and inspection on a
// private pool of `concurrency` threads; the store is reached through perform(). run and add keep
// the indexer alive (shared_from_this) for their whole length.
#pragma once

#include "SkinLibrary/AppliedCounts.h"
#include "SkinLibrary/FileStamp.h"
#include "SkinLibrary/SkinIndexProgress.h"
#include "SkinLibrary/SkinIndexSummary.h"
#include "SkinLibrary/SkinIngesting.h"

#include "Support/CancellationToken.h"
#include "Support/Clock.h"
#include "Support/Completion.h"
#include "Support/SystemClock.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <QThreadPool>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace SkinLibrary {

class SkinIndexStore;

class SkinIndexer : public std::enable_shared_from_this<SkinIndexer> {
public:
    using Progress = std::function<void(const SkinIndexProgress&)>;

    // Concurrency and batch size below 1 act as 1. Touches nothing.
    SkinIndexer(QString folder, std::shared_ptr<SkinIndexStore> store, std::shared_ptr<const SkinIngesting> ingester,
                qint64 parserVersion, qint64 concurrency, qint64 batchSize,
                std::chrono::milliseconds progressInterval, Support::Clock& clock = Support::SystemClock::shared());
    ~SkinIndexer();

    SkinIndexer(const SkinIndexer&) = delete;
    SkinIndexer& operator=(const SkinIndexer&) = delete;

    // True while a pass or an add is under way (or a pass waits for an add).
    bool isRunning() const { return passRunning_ || adding_; }

    // Any thread, never waits: a running pass stops before its next batch or MD5 page. Forgotten
    // when a pass starts; an add ignores it.
    void cancel() { cancelFlag_.store(true); }

    // One index pass. Throws SkinLibraryError (passAlreadyRunning, folderUnreadable, sqlite) and
    // the store's errors; what was written before a failure stays.
    QCoro::Task<SkinIndexSummary> run(bool full, Progress progress = {}, Support::CancellationToken token = {});

    // Indexes the given files (relative to the folder) at once: no listing, removal, pruning,
    // backfill, meta values, checkpoint or progress. A missing path throws the read error
    // (Support::PlainError); a folder, link or FIFO throws folderUnreadable("not a file: " +
    // path); in both cases before anything is written. totalFiles and totalSkins are the index's
    // counts; removed and unchanged are 0.
    QCoro::Task<SkinIndexSummary> add(QStringList paths);

private:
    struct Hashed {
        FileStamp stamp;
        QString hash;
        QString md5;
        std::optional<QString> failure;
    };
    struct BatchResult {
        AppliedCounts counts;
        qint64 failed = 0;
    };
    struct PassReporter;

    QCoro::Task<BatchResult> ingest(QList<FileStamp> stamps);
    QCoro::Task<bool> backfillMD5(std::function<void(qint64)> progress, Support::CancellationToken token);
    bool shouldStop(const Support::CancellationToken& token) const;
    QString filePath(const QString& relative) const;

    // Runs fn(item) for every item on `pool`, at most its thread count at once, and gives the
    // results in input order.
    template <typename R, typename T, typename Fn>
    static QCoro::Task<QList<R>> boundedMap(QList<T> items, QThreadPool* pool, Fn fn);

    const QString folder_;
    const std::shared_ptr<SkinIndexStore> store_;
    const std::shared_ptr<const SkinIngesting> ingester_;
    const qint64 parserVersion_;
    const qint64 concurrency_;
    const qint64 batchSize_;
    const std::chrono::milliseconds progressInterval_;
    Support::Clock& clock_;
    std::atomic<bool> cancelFlag_{false};
    bool passRunning_ = false; // a pass runs or waits for the add to end
    bool adding_ = false;
    std::optional<Support::Completion<void>> addEnded_; // settled when the running add ends
    QThreadPool pool_;
};

} // namespace SkinLibrary
