// The corpus run, its watchdog and the run files' readers. The order of a run:
//
//   1. create the output folder; 2. empty "results.jsonl" (fresh) or read it back (resume);
//   3. open it for appending and repair a cut last line; 4. close it on every way out;
//   5. listing; 6. de-duplication; 7. sample; 8. manifest; 9. the finished set and the earlier
//   restarts; 10. crashed results for dangling starts (resume); 11. start the watchdog;
//   12. index by path; 13–14. process each selected archive; 15. duplicates; 16. end record;
//   17. final progress line; 18. finished.
#include "SkinKit/Tooling/CorpusRunner.h"

#include "SkinKit/Tooling/CorpusDecimal.h"
#include "SkinKit/Tooling/CorpusFile.h"
#include "SkinKit/Tooling/CorpusJson.h"
#include "SkinKit/Tooling/CorpusListing.h"
#include "SkinKit/Tooling/CorpusRunError.h"
#include "SkinKit/Tooling/CorpusSample.h"
#include "Support/AtomicFile.h"
#include "Support/SystemMessage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <pthread.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace SkinKit {

namespace {

// A record of an archive: the event, `i` (when listed), path, name, MD5 and size.
CorpusRecord archiveRecord(const QString& event, const CorpusFile& file, std::optional<qint64> i)
{
    CorpusRecord record(event);
    record.i = i;
    record.path = file.path;
    // The last path component without its extension, e.g. "skins/Foo.wsz" gives "Foo".
    record.name = CorpusRunner::skinName(file.path);
    record.md5 = file.md5;
    record.size = file.size;
    return record;
}

// A result for the archive of a start record, with its identifying fields copied.
CorpusRecord resultFor(const CorpusRecord& start)
{
    // Only the identifying fields are copied. Status, timing, t and the manifest fields are left
    // for the caller to fill.
    CorpusRecord record(QStringLiteral("result"));
    record.i = start.i;
    record.path = start.path;
    record.name = start.name;
    record.md5 = start.md5;
    record.size = start.size;
    return record;
}

// Both files live directly in the output folder: results are appended by run(), and the listing is
// saved by listing().
const QString resultsName = QStringLiteral("results.jsonl");
const QString listingName = QStringLiteral("listing.json");

} // namespace

// Shared through a shared_ptr by run() and the detached watchdog thread, so it stays alive while
// the watchdog sleeps even after the runner is gone. The fields from corpus to clock are set in
// the constructor and only read afterwards.
struct CorpusRunner::State {
    QString corpus;
    QString out;
    Config config;
    Hooks hooks;
    Progress progress;
    std::shared_ptr<CorpusClock> clock;

    struct Current {
        CorpusRecord record;
        // Monotonic rather than wall seconds, so a clock change cannot make the watchdog's elapsed
        // time jump.
        double began = 0; // monotonic seconds
    };

    // Serializes writes to fd between the two threads and hands off current: whichever side resets
    // it first writes that archive's result.
    std::mutex lock;
    std::optional<Current> current; // guarded by lock
    bool finished = false;          // guarded by lock
    bool aborted = false;           // guarded by lock
    // -1 before the run opens the file and again after finish, so writeLocked drops any record
    // written then.
    int fd = -1;                    // guarded by lock
    bool started = false;           // the run's thread only

    // Appends the record's line and syncs it. Caller holds `lock`. Never fails: a record that
    // cannot be encoded is not written, and write and sync errors are dropped.
    void writeLocked(const CorpusRecord& record)
    {
        // After finish, a record from either thread is silently discarded.
        if (fd < 0)
            return;
        const std::optional<QByteArray> line = record.toLine();
        if (!line)
            return;
        (void)::write(fd, line->constData(), size_t(line->size()));
        (void)::fsync(fd);
    }

    void write(const CorpusRecord& record)
    {
        std::lock_guard guard(lock);
        writeLocked(record);
    }

    // Sets `finished` and closes the results file, so a late watchdog poll writes nothing.
    void finish()
    {
        // Calling this more than once does no harm: a second call finds fd at -1. This lets both
        // the explicit calls and FinishOnExit run.
        std::lock_guard guard(lock);
        finished = true;
        if (fd >= 0) {
            (void)::close(fd);
            fd = -1;
        }
    }
};

CorpusRunner::CorpusRunner(QString corpus, QString out, Config config, Hooks hooks,
                           Progress progress, std::shared_ptr<CorpusClock> clock)
    : state_(std::make_shared<State>())
{
    state_->corpus = std::move(corpus);
    state_->out = std::move(out);
    state_->config = std::move(config);
    state_->hooks = std::move(hooks);
    state_->progress = std::move(progress);
    state_->clock = std::move(clock);
}

CorpusRunner::~CorpusRunner() = default;

QString CorpusRunner::resultsPath() const
{
    return QDir(state_->out).filePath(resultsName);
}

// ---- the run ----

CorpusRunner::Totals CorpusRunner::run()
{
    State& state = *state_;
    // A second call throws before touching any file. started stays set even when a run throws, so
    // a runner is never reused.
    if (state.started)
        throw CorpusRunError(CorpusRunError::Kind::alreadyRun, state.out, {});
    state.started = true;
    const Config& config = state.config;
    CorpusClock& clock = *state.clock;

    // 1. The output folder.
    std::error_code folderError;
    // create_directories reports no error for an existing folder. The isDir check catches a path
    // that exists as something else, reported as ENOTDIR.
    std::filesystem::create_directories(QFile::encodeName(state.out).toStdString(), folderError);
    if (folderError || !QFileInfo(state.out).isDir())
        throw CorpusRunError(CorpusRunError::Kind::outputFolderNotCreated, state.out,
                             folderError ? QString::fromLocal8Bit(folderError.message().c_str())
                                         : Support::systemMessage(ENOTDIR));

    // 2. The results file: read back on resume, emptied otherwise.
    const QString results = resultsPath();
    const QByteArray resultsBytes = QFile::encodeName(results);
    // Read before the open below. On resume nothing is truncated, and the earlier records decide
    // what is skipped.
    const QList<CorpusRecord> earlier = config.resume ? readRecords(results) : QList<CorpusRecord>();
    auto fail = [&](int error) {
        throw CorpusRunError(CorpusRunError::Kind::resultsNotWritable, results, Support::systemMessage(error));
    };
    {
        // This descriptor only creates the file, or empties it on a fresh run, and is closed at
        // once. Appends use the second open.
        const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (config.resume ? 0 : O_TRUNC);
        const int fd = ::open(resultsBytes.constData(), flags, 0644);
        if (fd < 0)
            fail(errno);
        (void)::close(fd);
    }

    // 3. Open for appending; a cut last line gets its line feed.
    const int fd = ::open(resultsBytes.constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0)
        fail(errno);
    {
        std::lock_guard guard(state.lock);
        // Published under the lock because the watchdog writes through the same descriptor.
        state.fd = fd;
    }
    // 4. From here on the file is closed on every way out.
    struct FinishOnExit {
        State& state;
        // Every later throw or return closes the file through finish, including the fail() calls
        // below.
        ~FinishOnExit() { state.finish(); }
    } finishOnExit {state};

    // On the append descriptor, seeking to the end gives the file size. Size 0 needs no repair.
    const off_t end = ::lseek(fd, 0, SEEK_END);
    if (end < 0)
        fail(errno);
    if (end > 0) {
        // A separate read-only descriptor is needed because fd is write-only. If it cannot be
        // opened, the repair is skipped without an error.
        const int reader = ::open(resultsBytes.constData(), O_RDONLY | O_CLOEXEC);
        if (reader >= 0) {
            char last = 0;
            const ssize_t got = ::pread(reader, &last, 1, end - 1);
            // errno is saved before close can overwrite it. A short read with no error is reported
            // as EIO.
            const int readError = errno;
            (void)::close(reader);
            if (got != 1)
                fail(got < 0 ? readError : EIO);
            // A line cut off by a killed process gets its line feed, so the next record starts on
            // its own line. readRecords skips the cut line if it does not parse.
            if (last != '\n' && ::write(fd, "\n", 1) != 1)
                fail(errno);
        }
    }

    // 5–7. Listing, de-duplication, sample.
    const QList<CorpusFile> files = listing();
    // The first file for each MD5, in listing order, is kept. Later ones are paired with that
    // first path: a.wsz and b.wsz with equal MD5 give unique [a.wsz] and duplicates [(b.wsz,
    // "a.wsz")].
    QList<CorpusFile> unique;
    QList<std::pair<CorpusFile, QString>> duplicates;
    {
        QHash<QString, QString> firstByMd5;
        for (const CorpusFile& file : files) {
            const auto first = firstByMd5.constFind(file.md5);
            if (first != firstByMd5.constEnd()) {
                duplicates.append({file, *first});
            } else {
                firstByMd5.insert(file.md5, file.path);
                unique.append(file);
            }
        }
    }
    // The sample is drawn only from unique files, so a duplicate is never processed itself.
    const QList<CorpusFile> selected =
        config.sample ? CorpusSample::pick(unique, *config.sample, config.seed) : unique;
    QSet<QString> selectedPaths;
    for (const CorpusFile& file : selected)
        selectedPaths.insert(file.path);

    // 8. Manifest.
    const Manifest manifest = config.manifest ? readManifest(*config.manifest) : Manifest();

    // 9. Finished paths and earlier abnormal ends.
    QSet<QString> finishedPaths;
    // Abnormal ends from earlier runs are counted, so the restart numbers continue across resumes.
    // With one earlier timeout and one dangling start, the crashed record gets restart 2.
    qint64 restarts = 0;
    for (const CorpusRecord& record : earlier) {
        // Any earlier result with a path counts as finished, whatever its status, including
        // duplicates.
        if (record.event == QLatin1String("result") && record.path)
            finishedPaths.insert(*record.path);
        if (record.status == QLatin1String("crashed") || record.status == QLatin1String("timeout")
            || record.status == QLatin1String("memory"))
            ++restarts;
    }

    // 10. A start without a result: the earlier process died on that archive.
    if (config.resume) {
        // On resume only, a start with no result marks the archive the earlier process died on. It
        // gets a crashed result and is never retried. Adding it to finishedPaths keeps a second
        // start for the same path from writing again.
        for (const CorpusRecord& start : earlier) {
            if (start.event != QLatin1String("start") || !start.path
                || finishedPaths.contains(*start.path))
                continue;
            ++restarts;
            CorpusRecord crashed = resultFor(start);
            crashed.status = QStringLiteral("crashed");
            crashed.restart = restarts;
            // The time of this resume, not of the crash.
            crashed.t = clock.wallSeconds();
            state.write(decorate(crashed, manifest));
            finishedPaths.insert(*start.path);
        }
    }

    // 11. The watchdog.
    std::thread(&CorpusRunner::watch, state_).detach();

    // 12–13.
    QHash<QString, qint64> index;
    // Positions in the full listing, duplicates and unselected files included, so a record's i is
    // its place in listing.json.
    for (qsizetype position = 0; position < files.size(); ++position)
        index.insert(files.at(position).path, position);
    auto indexOf = [&](const QString& path) -> std::optional<qint64> {
        const auto found = index.constFind(path);
        return found == index.constEnd() ? std::nullopt : std::optional<qint64>(*found);
    };
    double lastProgress = clock.wallSeconds();
    QHash<QString, qint64> tally;
    qint64 attempted = 0;
    // Selected minus already finished, e.g. 1000 selected and 400 finished give "[n/600]" in
    // progress lines.
    const qint64 progressTotal = qint64(selected.size()) - qint64(finishedPaths.size());

    // Closes the file and returns with the aborted flag set. Duplicates and the end record are not
    // written.
    auto stopEarly = [&]() {
        state.finish();
        return Totals {qint64(files.size()), qint64(selected.size()), attempted, true};
    };

    // 14. Each selected archive.
    for (const CorpusFile& file : selected) {
        bool aborted = false;
        {
            std::lock_guard guard(state.lock);
            // Set by the watchdog after it has written a timeout or memory result and called the
            // abort hook.
            aborted = state.aborted;
        }
        if (aborted)
            return stopEarly();
        if (finishedPaths.contains(file.path))
            continue;

        CorpusRecord start = archiveRecord(QStringLiteral("start"), file, indexOf(file.path));
        start.t = clock.wallSeconds();
        {
            std::lock_guard guard(state.lock);
            // current is set before the start record is written. The watchdog times from this
            // began, so writing the start counts toward the timeout.
            state.current = State::Current {start, clock.monotonicSeconds()};
        }
        state.write(start);

        const double t0 = clock.monotonicSeconds();
        // Runs on this thread and may never return. The watchdog is what ends a hung or oversized
        // archive.
        const CorpusOutcome outcome = state.hooks.process(QDir(state.corpus).filePath(file.path));
        const double t1 = clock.monotonicSeconds();

        CorpusRecord result = resultFor(start);
        result.status = outcome.status;
        result.entries = outcome.entries;
        result.mainWindowComplete = outcome.mainWindowComplete;
        result.error = outcome.error;
        result.parseMs = outcome.parseMs;
        result.renderMs = outcome.renderMs;
        if (!outcome.warnings.isEmpty())
            result.warnings = outcome.warnings;
        if (!outcome.fallbacks.isEmpty())
            result.fallbacks = outcome.fallbacks;
        const double engineMs = outcome.parseMs.value_or(0) + outcome.renderMs.value_or(0);
        // The engine's own parse plus render time wins, e.g. 12 + 30 gives 42. Only when their sum
        // is 0 (both missing, say) does the wall time of the hook call count.
        result.ms = engineMs != 0 ? engineMs : (t1 - t0) * 1000;
        result.footprintMiB = state.hooks.footprint().lifetimeMax;
        result.t = clock.wallSeconds();

        {
            std::unique_lock guard(state.lock);
            // An empty current means the watchdog already took this archive and wrote its result.
            // This result is dropped and the run stops. The lock makes sure only one of the two
            // writes.
            if (!state.current) {
                guard.unlock();
                return stopEarly();
            }
            state.current.reset();
            state.writeLocked(decorate(result, manifest));
        }

        ++attempted;
        ++tally[outcome.status];
        const double now = clock.wallSeconds();
        // A progress line every 1000 attempts, or once at least 5 s have passed since the last
        // one.
        if (attempted % 1000 == 0 || now - lastProgress >= 5) {
            lastProgress = now;
            if (state.progress)
                state.progress(progressLine(attempted, progressTotal, tally));
        }
    }

    // 15. Duplicates.
    for (const auto& [file, of] : duplicates) {
        // A duplicate is recorded unless a sample left out its first copy, or an earlier run
        // already wrote it. Without a sample, every first copy counts as selected.
        if ((config.sample && !selectedPaths.contains(of)) || finishedPaths.contains(file.path))
            continue;
        CorpusRecord duplicate = archiveRecord(QStringLiteral("result"), file, indexOf(file.path));
        duplicate.status = QStringLiteral("duplicate");
        duplicate.of = of;
        duplicate.t = clock.wallSeconds();
        state.write(duplicate);
    }

    // 16–18.
    CorpusRecord endRecord(QStringLiteral("end"));
    endRecord.footprintMiB = state.hooks.footprint().lifetimeMax;
    endRecord.t = clock.wallSeconds();
    state.write(endRecord);
    if (state.progress)
        state.progress(progressLine(attempted, progressTotal, tally));
    // Closed before returning, so the end record is the file's last line. FinishOnExit then finds
    // nothing to close.
    state.finish();
    return Totals {qint64(files.size()), qint64(selected.size()), attempted, false};
}

QList<CorpusFile> CorpusRunner::listing() const
{
    const QString path = QDir(state_->out).filePath(listingName);
    // On resume, a readable saved listing is reused so indices and the seeded sample match the
    // earlier run. A missing or undecodable listing is rescanned and rewritten.
    if (state_->config.resume) {
        QFile saved(path);
        if (saved.open(QIODevice::ReadOnly)) {
            if (std::optional<QList<CorpusFile>> files = CorpusFile::decodeListing(saved.readAll()))
                return *files;
        }
    }
    const QList<CorpusFile> files = CorpusListing::files(CorpusListing::scan(state_->corpus));
    try {
        // Any UserFacingError from the write becomes listingNotWritten, carrying that error's
        // description.
        Support::AtomicFile::write(path, CorpusFile::encodeListing(files));
    } catch (const Support::UserFacingError& error) {
        throw CorpusRunError(CorpusRunError::Kind::listingNotWritten, path, error.description());
    }
    return files;
}

// ---- the watchdog ----

void CorpusRunner::watch(std::shared_ptr<State> shared)
{
    pthread_setname_np(pthread_self(), "corpus-watchdog");
    State& state = *shared;
    const Config& config = state.config;
    CorpusClock& clock = *state.clock;

    // The first check happens one poll interval after the thread starts.
    clock.sleep(config.pollInterval);
    std::unique_lock guard(state.lock);
    // Checks run with the lock held. The lock is released for each sleep, so the run thread is
    // only blocked for the length of a check.
    while (!state.finished) {
        if (state.aborted)
            break;
        if (state.current) {
            const double elapsed = clock.monotonicSeconds() - state.current->began;
            QString status;
            QString error;
            int exitStatus = 0;
            // Timeout is checked before memory and needs strictly more time: with a 30 s timeout,
            // 30.5 s elapsed gives "timeout" and exit status 124.
            if (elapsed > config.timeout) {
                status = QStringLiteral("timeout");
                error = QStringLiteral("no result after ")
                    + CorpusDecimal::shortestWithFraction(config.timeout) + QStringLiteral(" s");
                exitStatus = 124;
            } else if (state.hooks.footprint().current > config.maxMemoryMiB) {
                status = QStringLiteral("memory");
                error = QStringLiteral("footprint over ") + QString::number(config.maxMemoryMiB)
                    + QStringLiteral(" MiB");
                exitStatus = 125;
            }
            if (exitStatus != 0) {
                // The run's own start record carries skinName(path) as its name.
                CorpusRecord result = resultFor(state.current->record);
                result.status = status;
                result.error = error;
                // This result is not passed through decorate, so it carries no museum URL or nsfw
                // flag.
                result.ms = elapsed * 1000;
                result.footprintMiB = state.hooks.footprint().lifetimeMax;
                result.t = clock.wallSeconds();
                state.writeLocked(result);
                state.current.reset();
                // Stops both loops. The lock is released before the hook gets the exit status, so
                // the run thread is not left waiting on it meanwhile.
                state.aborted = true;
                guard.unlock();
                state.hooks.abort(exitStatus);
                return;
            }
        }
        guard.unlock();
        clock.sleep(config.pollInterval);
        guard.lock();
    }
}

// ---- pure helpers and the run files' readers ----

QString CorpusRunner::progressLine(qint64 done, qint64 total, const QHash<QString, qint64>& tally)
{
    // The share of attempts with that status, to one decimal, e.g. 6 ok of 8 gives "75.0%". With
    // done 0 it gives "0.0%" and avoids dividing by zero. Other statuses count in done but are not
    // shown.
    auto share = [&](const char* status) {
        if (done == 0)
            return QStringLiteral("0.0%");
        const double count = double(tally.value(QLatin1String(status), 0));
        return CorpusDecimal::fixed1(count * 100 / double(done)) + QLatin1Char('%');
    };
    return QStringLiteral("[%1/%2] ok %3 partial %4 failed %5 modern %6")
        .arg(QString::number(done), QString::number(total), share("ok"), share("partial"),
             share("failed"), share("modern"));
}

QString CorpusRunner::skinName(const QString& path)
{
    QString name = path.section(QLatin1Char('/'), -1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // dot > 0 keeps a name such as ".hidden" whole, while "a.b.wsz" becomes "a.b".
    if (dot > 0)
        name.truncate(dot);
    return name;
}

QList<CorpusRecord> CorpusRunner::readRecords(const QString& path)
{
    QFile file(path);
    // A missing or unreadable file gives no records, so a resume then skips nothing.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<CorpusRecord> records;
    const QByteArray bytes = file.readAll();
    for (const QByteArray& line : bytes.split('\n')) {
        if (line.isEmpty())
            continue;
        // Lines that are not JSON or not records are skipped, a cut last line among them.
        if (const std::optional<CorpusJson> json = CorpusJson::parse(line))
            if (std::optional<CorpusRecord> record = CorpusRecord::fromJson(*json))
                records.append(std::move(*record));
    }
    return records;
}

CorpusRunner::Manifest CorpusRunner::readManifest(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    Manifest manifest;
    const QByteArray bytes = file.readAll();
    for (const QByteArray& line : bytes.split('\n')) {
        if (line.isEmpty())
            continue;
        const std::optional<CorpusJson> json = CorpusJson::parse(line);
        // Only object lines with a string "md5" make entries. Anything else is skipped.
        if (!json || json->kind() != CorpusJson::Kind::object)
            continue;
        const CorpusJson* md5 = json->find(QStringLiteral("md5"));
        if (md5 == nullptr || !md5->toString())
            continue;
        const QString md5Text = *md5->toString();
        const CorpusJson* url = json->find(QStringLiteral("museum_url"));
        const CorpusJson* nsfw = json->find(QStringLiteral("nsfw"));
        ManifestEntry entry;
        // Without a string "museum_url", the URL is the page base plus the MD5 exactly as written
        // in the line.
        entry.url = url != nullptr && url->toString() ? *url->toString()
                                                      : museumSkinPageBase + md5Text;
        // nsfw is set only by a boolean true. A missing or non-boolean value counts as false.
        entry.nsfw = nsfw != nullptr && nsfw->toBool().value_or(false);
        // Keyed by lowercase MD5, and a later line with the same MD5 replaces the earlier entry.
        manifest.insert(md5Text.toLower(), entry);
    }
    return manifest;
}

CorpusRecord CorpusRunner::decorate(CorpusRecord record, const Manifest& manifest)
{
    if (!record.md5)
        return record;
    // Looked up with the record's MD5 as stored, without lowercasing it here.
    const auto entry = manifest.constFind(*record.md5);
    if (entry != manifest.constEnd()) {
        record.museumUrl = entry->url;
        record.nsfw = entry->nsfw;
    } else if (record.status != QLatin1String("modern")) {
        record.museumUrl = museumSkinPageBase + *record.md5;
    }
    return record;
}

} // namespace SkinKit
