/*
 * Indexes the scanned archive files of one folder into the skin store. run makes a full pass: scan
 * the folder, compare with stored stamps, drop vanished files, ingest changed files in batches,
 * prune skins with no files, backfill missing md5s, then record metadata and return a summary. add
 * ingests named files with no scan and no removal. Both go through ingest, which hashes files on
 * pool_, skips content already stored at the current parser version, inspects one file per new
 * hash and hands every outcome to the store's apply. passRunning_, adding_ and addEnded_ keep
 * passes and adds apart: add refuses to start while a pass runs, and a pass waits for a running
 * add to end.
 */
#include "SkinLibrary/SkinIndexer.h"

#include "SkinLibrary/FolderScanner.h"
#include "SkinLibrary/SkinContentHash.h"
#include "SkinLibrary/SkinIndexStore.h"
#include "SkinLibrary/SkinLibraryError.h"
#include "SkinLibrary/SkinLibraryLogging.h"

#include "Support/SystemMessage.h"
#include "Support/ThreadHop.h"
#include "Support/UserFacingError.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <vector>

namespace SkinLibrary {

namespace {

// Clears a state flag when the operation that set it ends, however it ends.
struct SkinIndexerFlagReset {
    bool& flag;
    ~SkinIndexerFlagReset() { flag = false; }
};

// Builds the text kept in the last_summary meta entry. It leaves out unchanged and duration, and
// adds ", cancelled" only for a cancelled pass.
QString skinIndexSummaryText(const SkinIndexSummary& s)
{
    QString text = QStringLiteral("files %1, skins %2, added %3, updated %4, linked %5, removed %6, failed %7")
                       .arg(s.totalFiles)
                       .arg(s.totalSkins)
                       .arg(s.added)
                       .arg(s.updated)
                       .arg(s.linked)
                       .arg(s.removed)
                       .arg(s.failed);
    if (s.cancelled)
        text += QStringLiteral(", cancelled");
    return text;
}

} // namespace

// The pass's progress reports: the always-made ones, and the throttled ones that wait for
// progressInterval since the last report of either kind.
struct SkinIndexer::PassReporter {
    const Progress& progress;
    Support::Clock& clock;
    std::chrono::milliseconds interval;
    // Time of the latest report, empty until the first one; while it is empty, a throttled call
    // always reports.
    std::optional<Support::Clock::TimePoint> last;

    void always(SkinIndexProgress::Phase phase, qint64 changed, qint64 processed, qint64 totalFiles)
    {
        // With no callback, nothing is reported and last stays unchanged.
        if (!progress)
            return;
        last = clock.now();
        progress(SkinIndexProgress{phase, changed, processed, totalFiles});
    }

    void throttled(SkinIndexProgress::Phase phase, qint64 changed, qint64 processed, qint64 totalFiles)
    {
        if (!progress)
            return;
        // With a 200 ms interval and a report at t=0, a throttled call at 150 ms is dropped, while
        // one at 200 ms reports and starts a new interval.
        if (last && clock.now() - *last < interval)
            return;
        always(phase, changed, processed, totalFiles);
    }
};

SkinIndexer::SkinIndexer(QString folder, std::shared_ptr<SkinIndexStore> store,
                         std::shared_ptr<const SkinIngesting> ingester, qint64 parserVersion, qint64 concurrency,
                         qint64 batchSize, std::chrono::milliseconds progressInterval, Support::Clock& clock)
    : folder_(std::move(folder))
    , store_(std::move(store))
    , ingester_(std::move(ingester))
    , parserVersion_(parserVersion)
    , concurrency_(std::max<qint64>(1, concurrency))
    , batchSize_(std::max<qint64>(1, batchSize))
    , progressInterval_(progressInterval)
    , clock_(clock)
{
    // concurrency_ is already at least 1; capping it at 1024 keeps the narrowing to int in range.
    pool_.setMaxThreadCount(static_cast<int>(std::min<qint64>(concurrency_, 1024)));
}

SkinIndexer::~SkinIndexer() = default;

QString SkinIndexer::filePath(const QString& relative) const
{
    return folder_ + u'/' + relative;
}

bool SkinIndexer::shouldStop(const Support::CancellationToken& token) const
{
    // cancelFlag_ is cleared when a pass starts, so either it or the caller's token can stop work
    // between batches.
    return cancelFlag_.load() || token.isCancelled();
}

template <typename R, typename T, typename Fn>
QCoro::Task<QList<R>> SkinIndexer::boundedMap(QList<T> items, QThreadPool* pool, Fn fn)
{
    // Every item is queued at once; the pool's thread count bounds how many run.
    std::vector<QCoro::Task<R>> tasks;
    tasks.reserve(static_cast<size_t>(items.size()));
    for (const T& item : items)
        tasks.push_back(Support::runOnWorker([fn, item] { return fn(item); }, pool));
    // Tasks are awaited in the order they were created, so results line up with items by index,
    // whichever task finishes first.
    QList<R> results;
    results.reserve(items.size());
    for (QCoro::Task<R>& task : tasks) {
        R value = co_await std::move(task);
        results.append(std::move(value));
    }
    co_return results;
}

QCoro::Task<SkinIndexSummary> SkinIndexer::run(bool full, Progress progress, Support::CancellationToken token)
{
    // Holding a shared pointer to the indexer keeps it alive across every suspension of the
    // coroutine.
    const auto self = shared_from_this();
    // A second run during a pass throws; passEnds clears the flag however the coroutine ends,
    // including by an exception.
    if (passRunning_)
        throw SkinLibraryError::passAlreadyRunning();
    passRunning_ = true;
    const SkinIndexerFlagReset passEnds{passRunning_};
    cancelFlag_.store(false);
    // A pass that starts during an add waits for the add's completion before it scans, so the
    // add's files are already stored when stamps are read.
    if (adding_) {
        auto addEnding = addEnded_->wait();
        co_await std::move(addEnding);
    }

    const auto start = clock_.now();
    PassReporter reporter{progress, clock_, progressInterval_, std::nullopt};
    using Phase = SkinIndexProgress::Phase;
    reporter.always(Phase::scanning, 0, 0, 0);

    auto listing = Support::runOnWorker(
        [folder = folder_] { return FolderScanner::list(folder, QSet<QString>{QStringLiteral("wsz")}); });
    const QList<FileStamp> scanned = co_await std::move(listing);

    auto reading = store_->perform([](SkinIndexStore& s) { return s.fileStamps(); });
    QHash<QString, SkinIndexStore::StoredStamp> stored = co_await std::move(reading);

    struct Detection {
        QList<FileStamp> changed;
        QStringList vanished;
    };
    // A file counts as changed when a full pass is asked for, when its path is new, when its stamp
    // differs, or when its skin came from an older parser. With a stored version of 3 and a
    // current one of 4, the file is read again even though its stamp matches. Stored paths missing
    // from the scan count as vanished.
    auto detecting = Support::runOnWorker([scanned, stored = std::move(stored), full, version = parserVersion_] {
        Detection detection;
        QSet<QString> scannedPaths;
        scannedPaths.reserve(scanned.size());
        for (const FileStamp& stamp : scanned) {
            scannedPaths.insert(stamp.path);
            const auto known = stored.constFind(stamp.path);
            if (full || known == stored.cend() || !(known->stamp == stamp) || known->parserVersion < version)
                detection.changed.append(stamp);
        }
        for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
            if (!scannedPaths.contains(it.key()))
                detection.vanished.append(it.key());
        }
        FolderScanner::sortPaths(detection.vanished);
        return detection;
    });
    const Detection detection = co_await std::move(detecting);

    // Vanished files are removed before any ingest. The count is the number of paths passed in, so
    // summary.removed equals the number of vanished paths.
    auto removing = store_->perform([vanished = detection.vanished](SkinIndexStore& s) { return s.removeFiles(vanished); });
    const qint64 removed = co_await std::move(removing);

    SkinIndexSummary summary;
    summary.totalFiles = scanned.size();
    summary.removed = removed;
    const qint64 changed = detection.changed.size();
    reporter.always(Phase::indexing, changed, 0, summary.totalFiles);

    qint64 processed = 0;
    bool cancelled = false;
    // Cancellation is checked only before each batch, so a batch that has started is applied in
    // full. With 1,050 changed files and a batch size of 500, processed goes 500, 1,000, 1,050;
    // the min caps the last step.
    while (processed < changed) {
        if (shouldStop(token)) {
            cancelled = true;
            break;
        }
        auto ingesting = ingest(detection.changed.mid(processed, batchSize_));
        const BatchResult batch = co_await std::move(ingesting);
        summary.added += batch.counts.added;
        summary.updated += batch.counts.updated;
        summary.linked += batch.counts.linked;
        summary.failed += batch.failed;
        processed = std::min(changed, processed + batchSize_);
        reporter.throttled(Phase::indexing, changed, processed, summary.totalFiles);
        qCDebug(lcSkinLibrary, "indexed batch, %lld of %lld", static_cast<long long>(processed),
                static_cast<long long>(changed));
    }

    // Pruning runs even after a cancel, so skins whose only files were removed above are still
    // dropped.
    reporter.always(Phase::pruning, changed, processed, summary.totalFiles);
    auto pruning = store_->perform([](SkinIndexStore& s) { return s.pruneOrphans(); });
    co_await std::move(pruning);

    // A cancelled pass skips the backfill. Otherwise its result tells whether the backfill was
    // itself stopped by cancellation.
    if (!cancelled) {
        const qint64 totalFiles = summary.totalFiles;
        auto backfilling = backfillMD5(
            [&reporter, changed, totalFiles](qint64 examined) {
                reporter.throttled(Phase::hashing, changed, examined, totalFiles);
            },
            token);
        cancelled = co_await std::move(backfilling);
    }

    // last_scan takes the UTC wall clock, while duration is measured with clock_.
    const QString lastScan = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
    auto finishing = store_->perform([lastScan, folder = folder_](SkinIndexStore& s) {
        s.setMeta(QStringLiteral("last_scan"), lastScan);
        s.setMeta(QStringLiteral("folder"), folder);
        s.checkpoint();
        return s.counts();
    });
    const SkinIndexCounts counts = co_await std::move(finishing);
    summary.totalSkins = counts.skins;
    // With 100 scanned and 30 changed files, unchanged is 70. After a cancel, the changed files
    // left unread are counted neither as unchanged nor as processed.
    summary.unchanged = summary.totalFiles - changed;
    summary.duration = std::chrono::duration<double>(clock_.now() - start).count();
    summary.cancelled = cancelled;

    auto recording = store_->perform([text = skinIndexSummaryText(summary)](SkinIndexStore& s) {
        s.setMeta(QStringLiteral("last_summary"), text);
    });
    co_await std::move(recording);

    reporter.always(Phase::done, changed, processed, summary.totalFiles);
    qCInfo(lcSkinLibrary,
           "pass finished: %lld files, %lld added, %lld updated, %lld linked, %lld removed, %lld failed, cancelled %s",
           static_cast<long long>(summary.totalFiles), static_cast<long long>(summary.added),
           static_cast<long long>(summary.updated), static_cast<long long>(summary.linked),
           static_cast<long long>(summary.removed), static_cast<long long>(summary.failed),
           summary.cancelled ? "true" : "false");
    co_return summary;
}

// Ingests the given folder-relative paths in batches, with no progress reports, no cancellation
// and no removal. It throws while a pass or another add is running.
QCoro::Task<SkinIndexSummary> SkinIndexer::add(QStringList paths)
{
    const auto self = shared_from_this();
    if (passRunning_ || adding_)
        throw SkinLibraryError::passAlreadyRunning();
    adding_ = true;
    // A pass that starts now waits on this fresh completion. AddEnds clears adding_ and empties
    // addEnded_ before it resolves the completion, so by the time the waiter resumes, both show
    // that no add is running.
    addEnded_.emplace();
    struct AddEnds {
        SkinIndexer& indexer;
        ~AddEnds()
        {
            indexer.adding_ = false;
            const Support::Completion<void> ended = *std::exchange(indexer.addEnded_, std::nullopt);
            ended.resolve();
        }
    } addEnds{*this};
    const auto start = clock_.now();

    // Duplicate paths are dropped, keeping the first occurrence. lstat does not follow a symbolic
    // link, so a link is rejected as not a regular file. Any missing or non-regular path throws
    // and fails the whole add before anything is ingested.
    auto stamping = Support::runOnWorker([paths, folder = folder_] {
        QStringList distinct;
        QSet<QString> seen;
        for (const QString& path : paths) {
            if (!seen.contains(path)) {
                seen.insert(path);
                distinct.append(path);
            }
        }
        QList<FileStamp> stamps;
        for (const QString& path : distinct) {
            struct stat status {};
            if (lstat(QFile::encodeName(folder + u'/' + path).constData(), &status) != 0)
                throw Support::PlainError(Support::systemMessage(errno));
            if (!S_ISREG(status.st_mode))
                throw SkinLibraryError::folderUnreadable(QStringLiteral("not a file: ") + path);
            stamps.append(FolderScanner::stamp(path, status));
        }
        FolderScanner::sortByPath(stamps);
        return stamps;
    });
    const QList<FileStamp> stamps = co_await std::move(stamping);

    SkinIndexSummary summary;
    for (qsizetype done = 0; done < stamps.size(); done += batchSize_) {
        auto ingesting = ingest(stamps.mid(done, batchSize_));
        const BatchResult batch = co_await std::move(ingesting);
        summary.added += batch.counts.added;
        summary.updated += batch.counts.updated;
        summary.linked += batch.counts.linked;
        summary.failed += batch.failed;
    }

    auto counting = store_->perform([](SkinIndexStore& s) { return s.counts(); });
    const SkinIndexCounts counts = co_await std::move(counting);
    qCInfo(lcSkinLibrary, "added %lld files without a pass", static_cast<long long>(stamps.size()));
    // Unlike run, totalFiles here is the store's file count, not the number of paths given;
    // removed and unchanged stay 0.
    summary.totalFiles = counts.files;
    summary.totalSkins = counts.skins;
    summary.duration = std::chrono::duration<double>(clock_.now() - start).count();
    co_return summary;
}

QCoro::Task<SkinIndexer::BatchResult> SkinIndexer::ingest(QList<FileStamp> stamps)
{
    const auto ingester = ingester_;
    const QString folder = folder_;

    // A file that cannot be read still gets a hash, built from "unreadable:" plus its path. Each
    // unreadable path therefore gets its own failed skin rather than sharing one. Success returns
    // early, before that fallback.
    auto hashing = boundedMap<Hashed>(stamps, &pool_, [ingester, folder](const FileStamp& stamp) {
        Hashed record{stamp, {}, {}, std::nullopt};
        try {
            const SkinDigests digests = ingester->digests(folder + u'/' + stamp.path);
            record.hash = digests.sha256;
            record.md5 = digests.md5;
            return record;
        } catch (const Support::UserFacingError& error) {
            record.failure = QStringLiteral("Unreadable file: ") + error.description();
        } catch (const std::exception& error) {
            record.failure = QStringLiteral("Unreadable file: ") + QString::fromUtf8(error.what());
        }
        record.hash = SkinContentHash::hex((QStringLiteral("unreadable:") + stamp.path).toUtf8());
        return record;
    });
    const QList<Hashed> hashed = co_await std::move(hashing);

    QStringList distinctHashes;
    {
        QSet<QString> seen;
        for (const Hashed& record : hashed) {
            if (!seen.contains(record.hash)) {
                seen.insert(record.hash);
                distinctHashes.append(record.hash);
            }
        }
    }
    // A hash stored only by an older parser is missing from known, so it is parsed again, and
    // apply then updates that skin instead of inserting one.
    auto asking = store_->perform([distinctHashes, version = parserVersion_](SkinIndexStore& s) {
        return s.knownSkinIDs(distinctHashes, version);
    });
    const QHash<QString, qint64> known = co_await std::move(asking);

    // Only the first file in the batch with each unknown hash is inspected; later files with the
    // same hash become linked outcomes below.
    QHash<QString, qsizetype> chosenByHash; // hash → position of the file parsed for it
    QList<Hashed> chosen;
    for (qsizetype i = 0; i < hashed.size(); ++i) {
        const Hashed& record = hashed[i];
        if (known.contains(record.hash) || chosenByHash.contains(record.hash))
            continue;
        chosenByHash.insert(record.hash, i);
        chosen.append(record);
    }

    auto inspecting = boundedMap<SkinInspection>(chosen, &pool_, [ingester, folder](const Hashed& record) {
        // A file whose hashing failed becomes a failed inspection with the failure text as its
        // only warning, and is not opened again.
        if (record.failure)
            return SkinInspection{std::nullopt, SkinStatus::failed, {*record.failure}};
        return ingester->inspect(folder + u'/' + record.stamp.path);
    });
    const QList<SkinInspection> inspections = co_await std::move(inspecting);
    QHash<QString, SkinInspection> inspected;
    // inspections lines up with chosen by index, because boundedMap keeps input order.
    for (qsizetype i = 0; i < chosen.size(); ++i)
        inspected.insert(chosen[i].hash, inspections[i]);

    BatchResult result;
    QList<IngestOutcome> outcomes;
    outcomes.reserve(hashed.size());
    for (qsizetype i = 0; i < hashed.size(); ++i) {
        const Hashed& record = hashed[i];
        const auto inspection = inspected.constFind(record.hash);
        if (inspection != inspected.cend()) {
            // Every file whose hash was inspected and failed counts, linked copies included, so
            // two copies of a broken file add 2. Files whose hash was already known are not
            // counted here.
            if (inspection->status == SkinStatus::failed)
                ++result.failed;
            if (chosenByHash.value(record.hash) == i) {
                // The name comes from the last path segment without its final suffix:
                // "themes/Blue.Steel.wsz" gives "Blue.Steel".
                const QString name = QFileInfo(record.stamp.path.section(u'/', -1)).completeBaseName();
                outcomes.append(IngestOutcome::parsed(record.stamp, record.hash, name, inspection->readme,
                                                      inspection->status, inspection->warnings, parserVersion_,
                                                      record.md5));
                continue;
            }
        }
        outcomes.append(IngestOutcome::linked(record.stamp, record.hash, record.md5));
    }
    auto applying = store_->perform([outcomes = std::move(outcomes)](SkinIndexStore& s) { return s.apply(outcomes); });
    result.counts = co_await std::move(applying);
    co_return result;
}

// Walks skins with no md5 in pages of batchSize_, ordered by an id cursor, and reads each skin's
// first file again. An md5 is stored only when that file's sha256 still equals the skin's hash.
// Returns true when cancellation stopped it and false when no page is left.
QCoro::Task<bool> SkinIndexer::backfillMD5(std::function<void(qint64)> progress, Support::CancellationToken token)
{
    const auto ingester = ingester_;
    const QString folder = folder_;
    qint64 cursor = 0;
    qint64 examined = 0;
    if (shouldStop(token))
        co_return true;
    for (;;) {
        auto fetching = store_->perform(
            [cursor, limit = batchSize_](SkinIndexStore& s) { return s.skinsMissingMD5(cursor, limit); });
        const QList<SkinIndexStore::MissingMD5> rows = co_await std::move(fetching);
        if (rows.isEmpty())
            co_return false;
        // The cursor moves past every fetched skin, so skins that still have no md5 (unreadable or
        // mismatched) are not fetched again, and the loop ends.
        cursor = rows.last().id;

        auto hashing = boundedMap<std::optional<QString>>(
            rows, &pool_, [ingester, folder](const SkinIndexStore::MissingMD5& row) -> std::optional<QString> {
                try {
                    const SkinDigests digests = ingester->digests(folder + u'/' + row.path);
                    if (digests.sha256 == row.hash)
                        return digests.md5;
                } catch (const std::exception&) {
                }
                return std::nullopt;
            });
        const QList<std::optional<QString>> md5s = co_await std::move(hashing);
        QList<std::pair<qint64, QString>> pairs;
        for (qsizetype i = 0; i < rows.size(); ++i) {
            if (md5s[i])
                pairs.append({rows[i].id, *md5s[i]});
        }
        auto storing = store_->perform([pairs](SkinIndexStore& s) { s.setMD5s(pairs); });
        co_await std::move(storing);

        examined += rows.size();
        progress(examined);
        // Cancellation is checked after each page is stored, so md5s already computed are kept.
        if (shouldStop(token))
            co_return true;
    }
}

} // namespace SkinLibrary
