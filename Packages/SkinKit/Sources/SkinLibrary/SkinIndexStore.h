// The skin index: one SQLite file with a row per distinct archive content (skins), a row per
// file path (files), an external-content FTS5 index over skin names and readmes (skins_fts) and
// a key/value table (meta). The store opens and migrates the file, and offers every read and
// write on it.
//
// The store is an actor over one connection. Its operations are synchronous and run one at a
// time: outside tests only inside perform(fn), which runs fn(store) as one job on the store's
// own SerialExecutor thread and resumes the caller on its thread with the value or the error.
// A multi-statement read or a transaction therefore never interleaves with another caller's
// work. Tests may call the operations directly from their own thread, as long as they have not
// used perform() on that store (debug builds assert this).
//
// The store is held by std::shared_ptr (perform keeps it alive while a job is queued). A job
// that holds the last reference destroys the store on the executor's thread; the executor then
// stops after its queued jobs without joining itself.
//
// Paths are local file-system paths. Skin file paths are relative to the skins folder ("/"
// between components). Every value reaches SQL as a bound parameter; dynamic SQL holds only
// fixed words, "?" lists and the constant 2001.
#pragma once

#include "SkinLibrary/AppliedCounts.h"
#include "SkinLibrary/FileStamp.h"
#include "SkinLibrary/IngestOutcome.h"
#include "SkinLibrary/SQLite/SQLiteDatabase.h"
#include "SkinLibrary/SkinIndexCounts.h"
#include "SkinLibrary/SkinNeighborDirection.h"
#include "SkinLibrary/SkinQuery.h"
#include "SkinLibrary/SkinRecord.h"
#include "SkinLibrary/SkinStatus.h"

#include "Support/SerialExecutor.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace SkinLibrary {

class SkinIndexStore : public std::enable_shared_from_this<SkinIndexStore> {
public:
    // A stored file stamp and the parser version of its skin's inspection.
    struct StoredStamp {
        FileStamp stamp;
        qint64 parserVersion = 0;
        friend bool operator==(const StoredStamp&, const StoredStamp&) = default;
    };

    // One skin without an MD5 (skinsMissingMD5).
    struct MissingMD5 {
        qint64 id = 0;
        QString hash;
        QString path;
        friend bool operator==(const MissingMD5&, const MissingMD5&) = default;
    };

    // The index of the application: <data folder>/SkinLibrary/index.sqlite.
    static QString defaultURL();
    static constexpr qint32 schemaVersion = 2;
    // Target version → the statements that reach it, in order.
    static const std::map<qint32, QStringList>& migrations();

    // Creates the folders above `path`, opens the file and migrates it. Throws
    // SkinLibraryError (sqlite, incompatibleDatabase) or Support::PlainError when the folder
    // cannot be created. Blocks: use open() off tests.
    explicit SkinIndexStore(QString path,
                            int busyTimeoutMilliseconds = SQLiteDatabase::defaultBusyTimeoutMilliseconds);
    ~SkinIndexStore();

    SkinIndexStore(const SkinIndexStore&) = delete;
    SkinIndexStore& operator=(const SkinIndexStore&) = delete;

    // Runs the constructor on a worker thread, then checkIntegrity().
    static QCoro::Task<std::shared_ptr<SkinIndexStore>> open(
        QString path, int busyTimeoutMilliseconds = SQLiteDatabase::defaultBusyTimeoutMilliseconds);

    // Deletes the index file at `path` and its "-wal", "-shm" and "-journal" companions, for a
    // file that no store can open (SkinLibraryError::isUnusableIndex). A missing file is fine;
    // any other failure throws Support::PlainError. Never call it while a store has the file open.
    static void discardFiles(const QString& path);
    // Sets a damaged index aside: the file at `path` (or a folder in its place) and its "-wal",
    // "-shm" and "-journal" companions are renamed to "<path>.damaged" and the same companions,
    // replacing a copy set aside before, so only the newest stays. The path is then free for a
    // fresh index. Gives the new path; throws Support::PlainError when a rename fails. Never call
    // it while a store has the file open.
    static QString setAside(const QString& path);

    // Runs fn(*this) as one job on the store's thread; the value or the error reaches the
    // awaiting coroutine on its own thread. Make the task first, then await it:
    //     auto reading = store->perform([](SkinIndexStore& s) { return s.counts(); });
    //     SkinIndexCounts counts = co_await std::move(reading);
    template <typename Fn>
    QCoro::Task<std::invoke_result_t<Fn&, SkinIndexStore&>> perform(Fn fn)
    {
        performed_.store(true);
        return executor_.run([self = shared_from_this(), fn = std::move(fn)]() mutable { return fn(*self); });
    }

    const QString& url() const { return path_; }

    // SQLite's quick check of the whole file ("PRAGMA quick_check(1)"): a file whose pages are
    // damaged past the first fails here, when it is opened, with sqlite(11, SQLite's finding)
    // (or the code the check itself meets), instead of in the middle of a later pass. Reads
    // every page once.
    void checkIntegrity();

    // Meta table.
    std::optional<QString> meta(const QString& key);
    void setMeta(const QString& key, const QString& value);
    // Empties the index and rebuilds the current schema. A damaged file is emptied as a whole.
    void reset();
    // Copies the write-ahead log into the file and truncates it; failures are ignored.
    void checkpoint();

    // Updates and change detection.
    QHash<QString, StoredStamp> fileStamps();
    QHash<QString, qint64> knownSkinIDs(const QStringList& hashes, qint64 parserVersion);
    QHash<QString, qint64> skinIDs(const QStringList& hashes);
    AppliedCounts apply(const QList<IngestOutcome>& outcomes);
    qint64 removeFiles(const QStringList& paths);
    std::optional<QString> removeFile(const QString& path);
    qint64 pruneOrphans();
    QList<MissingMD5> skinsMissingMD5(qint64 after, qint64 limit);
    void setMD5s(const QList<std::pair<qint64, QString>>& pairs);

    // Queries.
    SkinIndexCounts counts();
    QList<SkinRecord> skins(std::optional<SkinStatus> status, qint64 limit, qint64 offset);
    QList<SkinRecord> search(const QString& text, std::optional<SkinStatus> status, qint64 limit);
    std::optional<SkinRecord> skin(qint64 id);
    std::optional<SkinRecord> skinWithHash(const QString& hash);
    QList<FileStamp> filesForSkin(qint64 id);
    std::optional<SkinRecord> randomSkinWithStatus(std::optional<SkinStatus> status);
    std::optional<SkinRecord> skinAtPath(const QString& path);
    QList<SkinRecord> skinsMatching(const SkinQuery& query);
    qint64 countMatching(const SkinQuery& query);
    std::optional<SkinRecord> neighbor(qint64 id, SkinNeighborDirection direction, const QSet<SkinStatus>& statuses);
    std::optional<SkinRecord> randomSkin(const QSet<SkinStatus>& statuses);
    QHash<QString, SkinRecord> skinsWithMD5s(const QStringList& md5s);

    // The FTS5 query for user text: the text split at white space (and NUL), each token holding
    // a letter or digit written quoted, its quotes doubled, as a prefix query; none when no
    // token is left.
    static std::optional<QString> matchExpression(const QString& text);

    // The connection, for tests that look at the file through the store's own connection.
    SQLiteDatabase& database() { return db_; }

private:
    friend class SkinIndexStoreProbe; // tests reach scalar() and isBroad()

    static void migrate(SQLiteDatabase& db);
    std::optional<qint64> scalar(const QString& sql);
    bool isBroad(const QString& expression);
    void checkThread() const;

    QString path_;
    SQLiteDatabase db_;
    std::atomic<bool> performed_{false};
    // Last: destroyed first, so jobs handed in finish before the connection closes.
    Support::SerialExecutor executor_;
};

} // namespace SkinLibrary
