// The application's one controller of the skin library: it keeps the choice of the skins folder
// (stored under "skinsFolderPath"), opens the skin index once and shares it, decides when index
// passes run, publishes their progress, feeds downloaded museum skins into the index, resets the
// index on request, and turns its state into the short texts the Settings window's Skins tab, the
// welcome window and the Skins window show.
//
// Work states, one at a time (isIndexing guards them):
//
//     idle ──scan()──────▶ pass  ──end (endPass)──▶ idle, then a follow-up scan() when the folder
//       │                                                changed or rescanAfterPass was set
//       └──resetIndex()──▶ reset ──end (runReset)──▶ idle, then scan()
//
//   scan()            idle → pass; busy: dropped.
//   resetIndex()      idle → reset; busy: dropped.
//   setFolder()       cancels the running pass (its token and the indexer); the pass ends as
//                     usual and its end requests the pass over the new folder.
//   addDownloaded()   idle: adds the file through the indexer (no pass); busy: rescanAfterPass.
//   rescan()          idle: scan(); busy: rescanAfterPass, so what changed since the running
//                     pass listed the folder is still found.
//   start-up task     sleeps startupDelay, then scan() unless cancelled (a folder change).
//   folder watch      every change the watcher of the folder delivers restarts a quiet period;
//                     quietPeriod after the last one, rescan(). The watch follows setFolder().
//
// Every pass and reset reaches its end step, whatever was cancelled or failed, so isIndexing is
// never left set. Progress reports carry the pass number and land only while that pass runs.
//
// The index file is shared by every folder: a folder change neither closes nor replaces the
// store. An index that SQLite reports as damaged or not a database when it is opened, or a folder
// in its place, is set aside as "index.sqlite.damaged" (the newest only), logged and announced
// (indexSetAside()), and a fresh index is opened in its place for the pass to fill. One indexer
// per folder, reused by passes and downloads, dropped on a folder change, so an add and a pass on
// the same folder meet on one indexer (passAlreadyRunning) instead of interleaving.
//
// Threads: the main thread only. Its tasks run there and hold the controller by QPointer; the
// store and the indexer do their file and database work off it.
#pragma once

#include "SkinLibrary/SkinIndexCounts.h"
#include "SkinLibrary/SkinIndexProgress.h"
#include "SkinLibrary/SkinIndexSummary.h"

#include "FolderBackendKit/FolderWatching.h"

#include "Support/CancellationSource.h"
#include "Support/SingleFlight.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace Support {
class Defaults;
class Sleeper;
}
namespace SkinLibrary {
class SkinIndexStore;
class SkinIndexer;
}

namespace Tavlen {

class PanelService;

class SkinLibraryModel final : public QObject {
    Q_OBJECT

public:
    // Makes the indexer of a folder (absolute path) over the opened store.
    using IndexerFactory = std::function<std::shared_ptr<SkinLibrary::SkinIndexer>(
        const QString& folder, std::shared_ptr<SkinLibrary::SkinIndexStore> store)>;
    // Opens (creating and migrating) the index at the path, off the main thread.
    using StoreOpener = std::function<QCoro::Task<std::shared_ptr<SkinLibrary::SkinIndexStore>>(QString path)>;
    // Makes the watcher of a folder; its callback runs on the watcher's own thread.
    using WatcherFactory = std::function<std::unique_ptr<FolderBackendKit::FolderWatching>(
        const QString& folder, FolderBackendKit::FolderWatching::OnChange onChange)>;

    // What the controller takes from the platform. `panels` is required; any other empty member
    // takes its production default.
    struct Environment {
        Support::Sleeper* sleeper = nullptr;   // the start-up wait and the quiet period; default SystemClock::shared()
        std::shared_ptr<PanelService> panels;  // the folder panel
        std::optional<QString> home;           // default QDir::homePath()
        IndexerFactory makeIndexer;            // default: standardIndexer()
        StoreOpener openStore;                 // default: SkinIndexStore::open
        WatcherFactory makeWatcher;            // default: InotifyFolderWatcher at its default latency
    };

    // How long the watched folder must stay quiet before its changes are indexed.
    static constexpr std::chrono::milliseconds quietPeriod{2000};

    static QString folderKey() { return QStringLiteral("skinsFolderPath"); }

    // Reads "skinsFolderPath" (a non-empty absolute path, else no folder) and, with a folder,
    // starts the start-up task: a pass `startupDelay` from now.
    SkinLibraryModel(Support::Defaults& defaults, QString databasePath, std::chrono::milliseconds startupDelay,
                     Environment environment, QObject* parent = nullptr);
    // Cancels the running task and the indexer; tasks still suspended end without effect.
    ~SkinLibraryModel() override;

    // The production indexer: a SkinIngester, concurrency the processors minus 1 (at least 1),
    // batches of 64, progress at most every 250 ms.
    static std::shared_ptr<SkinLibrary::SkinIndexer> standardIndexer(const QString& folder,
                                                                     std::shared_ptr<SkinLibrary::SkinIndexStore> store);

    // Observed state ---------------------------------------------------------------------------
    const std::optional<QString>& folderPath() const { return folderPath_; }
    const std::optional<SkinLibrary::SkinIndexCounts>& counts() const { return counts_; }
    const std::optional<QDateTime>& lastScan() const { return lastScan_; } // UTC
    const std::optional<SkinLibrary::SkinIndexProgress>& progress() const { return progress_; }
    const std::optional<SkinLibrary::SkinIndexSummary>& summary() const { return summary_; }
    const std::optional<QString>& errorMessage() const { return errorMessage_; }
    bool isIndexing() const { return isIndexing_; }

    // The indexer of the current folder; null before the first pass or download for it.
    const std::shared_ptr<SkinLibrary::SkinIndexer>& indexer() const { return indexer_; }

    // Derived, computed on each read ----------------------------------------------------------
    // A directory URL of folderPath.
    std::optional<QUrl> folderURL() const;
    // "Scanning…", "Scanning the folder…", "Indexing 10 of 40 changed files (120 in the folder)",
    // "Cleaning up…", "Checksumming 7 older skins…", "Done"; none unless indexing.
    std::optional<QString> progressText() const;
    // "1234 skins in 1500 files", "Not indexed yet", "No folder chosen".
    QString countsText() const;
    // "5 ok, 0 partial, 2 failed"; none without counts.
    std::optional<QString> statusText() const;
    // processed ÷ changed while indexing with changed ≥ 1.
    std::optional<double> progressFraction() const;

    // Operations -------------------------------------------------------------------------------
    // True when a folder is set (then nothing happens) or the default folder "<home>/Tavlen/Skins"
    // exists or could be made (then it becomes the folder); false, logged, otherwise.
    bool applyDefaultFolderIfNeeded();
    // Opens the folder panel and returns at once; a chosen folder goes to setFolder. Does nothing
    // while the panel is up.
    void chooseFolder();
    void setFolder(std::optional<QString> path);
    // Requests a pass; dropped without a folder or while a pass or reset runs.
    void scan(bool full);
    // A pass now, or one more after the running pass or reset; nothing without a folder.
    void rescan();
    // Settings' "Cancel" while indexing: cancels the indexer's running pass, nothing else.
    void cancelScan();
    // Empties the index, then requests a pass; dropped while a pass or reset runs. An index of a
    // newer version, which no store opens, is discarded and made afresh, but only here and only
    // while no store is open (a damaged one is set aside by the open itself).
    void resetIndex();
    // Indexes a finished download at `url` when it lies inside the folder; never throws.
    QCoro::Task<void> addDownloaded(QUrl url);
    // The opened index, shared by every caller; null without a folder. Throws the open's error;
    // a failure is not kept, so the next call opens again.
    QCoro::Task<std::shared_ptr<SkinLibrary::SkinIndexStore>> openStoreIfNeeded();
    // Reads counts and "last_scan" from an open store; never opens one, never throws.
    QCoro::Task<void> refreshCounts();

    // The texts above from the values they read.
    static std::optional<QString> progressText(bool isIndexing, const std::optional<SkinLibrary::SkinIndexProgress>& progress);
    static QString countsText(const std::optional<SkinLibrary::SkinIndexCounts>& counts, bool hasFolder);
    static std::optional<QString> statusText(const std::optional<SkinLibrary::SkinIndexCounts>& counts);
    static std::optional<double> progressFraction(bool isIndexing,
                                                  const std::optional<SkinLibrary::SkinIndexProgress>& progress);

    // "last_scan" as the indexer writes it ("yyyy-MM-ddTHH:mm:ss" then "Z" or "±HH:MM"), in UTC;
    // none for any other text.
    static std::optional<QDateTime> parseLastScan(const QString& text);

Q_SIGNALS:
    void folderPathChanged();
    void countsChanged();
    void lastScanChanged();
    void progressChanged();
    void summaryChanged();
    void errorMessageChanged();
    void isIndexingChanged();
    // At the end of every pass, before any follow-up pass is requested.
    void passFinished();
    // The open found the index damaged (or a folder in its place) and set it aside; a fresh index
    // is opened and filled by the pass.
    void indexSetAside();

private:
    void setFolderPath(std::optional<QString> value);
    void setCounts(std::optional<SkinLibrary::SkinIndexCounts> value);
    void setLastScan(std::optional<QDateTime> value);
    void setProgress(std::optional<SkinLibrary::SkinIndexProgress> value);
    void setSummary(std::optional<SkinLibrary::SkinIndexSummary> value);
    void setErrorMessage(std::optional<QString> value);
    void setIndexing(bool value);

    // Reuses the indexer when it was made for `path`, else makes and keeps a new one.
    std::shared_ptr<SkinLibrary::SkinIndexer> indexerFor(const QString& path,
                                                         std::shared_ptr<SkinLibrary::SkinIndexStore> store);
    void applyProgress(qint64 pass, const SkinLibrary::SkinIndexProgress& report);
    // The end of a pass (clears isIndexing and progress, passFinished, the follow-up pass).
    void endPass(const QString& path);

    QCoro::Task<void> runStartup(std::chrono::milliseconds delay, Support::CancellationToken token);
    // Watches `path`, or nothing when none; a watch of the previous folder stops.
    void watchFolder(const std::optional<QString>& path);
    void folderChanged();
    QCoro::Task<void> runQuietPeriod(Support::CancellationToken token);
    QCoro::Task<void> runPass(QString path, bool full, qint64 pass, Support::CancellationToken token);
    QCoro::Task<void> runReset();
    QCoro::Task<void> runChooseFolder();
    // The open, shared through `opening_`; the store is kept before any waiter resumes.
    static QCoro::Task<std::shared_ptr<SkinLibrary::SkinIndexStore>> openAndKeep(QPointer<SkinLibraryModel> self,
                                                                                 StoreOpener opener, QString path);
    // Discards an index no store can open and opens afresh, shared through `opening_` too.
    static QCoro::Task<std::shared_ptr<SkinLibrary::SkinIndexStore>>
    discardAndReopen(QPointer<SkinLibraryModel> self, StoreOpener opener, QString path, QString openError);

    Support::Defaults& defaults_;
    const QString databasePath_;
    Support::Sleeper& sleeper_;
    const std::shared_ptr<PanelService> panels_;
    const QString home_;
    const IndexerFactory makeIndexer_;
    const StoreOpener openStore_;
    const WatcherFactory makeWatcher_;

    // Observed.
    std::optional<QString> folderPath_;
    std::optional<SkinLibrary::SkinIndexCounts> counts_;
    std::optional<QDateTime> lastScan_;
    std::optional<SkinLibrary::SkinIndexProgress> progress_;
    std::optional<SkinLibrary::SkinIndexSummary> summary_;
    std::optional<QString> errorMessage_;
    bool isIndexing_ = false;

    // Not observed.
    std::shared_ptr<SkinLibrary::SkinIndexStore> store_;
    Support::SingleFlight<int, std::shared_ptr<SkinLibrary::SkinIndexStore>> opening_;
    std::shared_ptr<SkinLibrary::SkinIndexer> indexer_;
    std::optional<QString> indexedPath_;
    std::optional<Support::CancellationSource> scanTask_;
    bool rescanAfterPass_ = false;
    qint64 passCount_ = 0;                   // passes started so far
    std::optional<qint64> runningPass_;      // the number of the pass under way
    bool panelOpen_ = false;
    std::unique_ptr<FolderBackendKit::FolderWatching> watcher_;
    std::optional<Support::CancellationSource> quietTask_; // the quiet period after the last change
};

} // namespace Tavlen
