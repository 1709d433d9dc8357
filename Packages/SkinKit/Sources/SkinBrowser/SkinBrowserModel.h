// The view model of the Skins window's library grid: the skins of the local index one page at a
// time, filtered by a search text and a status filter, and the actions on single skins (apply,
// next/previous/random, following the skin the player loaded, the Trash, thumbnails).
//
// It knows nothing of windows, files or the player: it reads the index through the
// SkinIndexReading an injected provider opens on first need (and keeps for the model's life),
// learns the skins folder from an injected function, and leaves loading a skin and moving a file
// to the Trash to injected closures. The player model builds it (page size 200, prefetch 40,
// search delay 0.15 s, removeFile = systemTrash), calls indexDidChange() after every index pass
// and next()/previous()/random()/skinDidLoad() from its menus; the Skins window calls appeared()
// and disappeared(), binds searchText and filter, reads the rest, and calls loadMoreIfNeeded()
// as cells appear.
//
// Phases (SkinBrowserPhase):
//
//   any --reload() with a reader (search fired, searchNow, filter change)--> loading  (reload)
//   loading --first page of the current generation--> loaded                          (runLoad)
//   not loaded --a current query fails (not a cancellation)--> failed(message)        (runLoad)
//   loaded --the count query fails--> loaded, "count failed: …" logged               (runLoad)
//   loading --disappeared()--> idle                                                   (disappeared)
//   any --the provider throws while resolving--> failed(message)                      (resolveReader)
//   any --counts() throws in appeared()/indexDidChange()--> failed(message), then a reload
//                                                                                     (refreshCounts)
//   any but failed --appeared() resolves no reader (task not cancelled)--> needsFolder (runAppeared)
//   any but idle --indexDidChange() resolves no reader--> needsFolder                 (runIndexDidChange)
//   needsFolder --indexDidChange() resolves a reader--> idle, no reload               (runIndexDidChange)
//
// Staleness: `generation` advances with every reload() and with a disappeared() during loading;
// a first or further page applies only while its generation is current. Each task kept in a
// field (load, more, search, resolve) has its cancellation in a Support::LatestOnly; a
// cancellation is never shown. Tasks hold the model weakly (a QPointer re-checked after every
// co_await) and never keep it alive, except moveToTrash(record), which holds it until it ends.
// Steps (next, previous, random) run one after the other on a chain that nothing cancels.
//
// Paging keeps the set of shown ids beside `items` (filled by the first page and each append,
// emptied by reload(), shrunk by trash removals), so a page costs the same at any depth.
//
// Signals: each observed value has a <name>Changed() emitted right after a different value is
// stored (never for an equal one); isFilteredChanged() and canNavigateChanged() follow their
// inputs. For the grid's item-model adapter, items also emit itemsReset() (the list replaced:
// emptied, or the first page shown), itemsAppended(first, count) (a further page) and
// itemsRemoved(first, count) (trashed rows, one per contiguous run from the back), each right
// before its itemsChanged(). items() is a reference to the one list; hold no copy of it.
//
// Lifetime: held by std::shared_ptr with a deleteLater() deleter (create()). The clock and the
// sleeper outlive it.
//
// Threads: the main thread only; its tasks run there too.
#pragma once

#include "SkinBrowser/SkinBrowserPhase.h"
#include "SkinBrowser/SkinIndexReading.h"
#include "SkinBrowser/SkinStatusFilter.h"
#include "SkinBrowser/SkinThumbnailProviding.h"

#include "SkinLibrary/SkinIndexCounts.h"
#include "SkinLibrary/SkinNeighborDirection.h"
#include "SkinLibrary/SkinQuery.h"
#include "SkinLibrary/SkinRecord.h"

#include "Support/CancellationToken.h"
#include "Support/Completion.h"
#include "Support/LatestOnly.h"

#include <QCoroTask>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace Support {
class Clock;
class Sleeper;
}

namespace SkinBrowser {

class SkinBrowserModel final : public QObject, public std::enable_shared_from_this<SkinBrowserModel> {
    Q_OBJECT

public:
    // Opens (or returns the already open) index; a null reader when no skins folder is chosen.
    // May throw, synchronously or from the task.
    using IndexProvider = std::function<QCoro::Task<std::shared_ptr<SkinIndexReading>>()>;
    // The skins folder (absolute), nothing when none is chosen. Main thread.
    using FolderFunction = std::function<std::optional<QString>()>;
    // Loads the skin archive at the absolute path. Main thread; not awaited.
    using ApplySkin = std::function<void(const QString&)>;
    // Moves the file at the absolute path to the Trash; throws TrashError (notFound when nothing
    // is there) or any other error. Runs on a worker thread.
    using RemoveFile = std::function<void(const QString&)>;
    // One operation of the step chain: the model (weakly) and the resolved reader.
    using Operation =
        std::function<QCoro::Task<void>(QPointer<SkinBrowserModel>, std::shared_ptr<SkinIndexReading>)>;

    // Stores the injected values; starts nothing and calls nothing. `pageSize` is the limit of
    // every query, `prefetchDistance` how close to the end a shown record loads the next page,
    // `searchDelay` how long typing must pause before the search runs (slept on `sleeper`);
    // `clock` measures the first-page query.
    static std::shared_ptr<SkinBrowserModel>
    create(IndexProvider indexProvider, FolderFunction folder, std::shared_ptr<SkinThumbnailProviding> thumbnails,
           ApplySkin applySkin, RemoveFile removeFile, qint64 pageSize, qint64 prefetchDistance,
           std::chrono::nanoseconds searchDelay, Support::Clock& clock, Support::Sleeper& sleeper);

    ~SkinBrowserModel() override;

    // Moves the file at `path` to the user's Trash (the freedesktop trash). Throws
    // TrashError::notFound when nothing is at the path (a dangling link counts as something) or
    // the file vanished during the move, TrashError::failed with the system's reason otherwise.
    // Any thread.
    static void systemTrash(const QString& path);

    // Observed state -----------------------------------------------------------------------------

    const SkinBrowserPhase& phase() const { return phase_; }
    // The records loaded so far, in library order.
    const QList<SkinLibrary::SkinRecord>& items() const { return items_; }
    // How many records match the loaded query; none until counted.
    std::optional<qint64> matchCount() const { return matchCount_; }
    // The size of the whole index.
    const std::optional<SkinLibrary::SkinIndexCounts>& counts() const { return counts_; }
    bool isLoadingMore() const { return isLoadingMore_; }
    const std::optional<QString>& loadMoreError() const { return loadMoreError_; }
    // The time the last first-page query took, on the injected clock.
    std::optional<std::chrono::nanoseconds> lastQueryDuration() const { return lastQueryDuration_; }
    // The last page read was full, so another may follow.
    bool hasMore() const { return hasMore_; }
    // The id of the skin last applied, or found for the file the player last loaded.
    std::optional<qint64> currentSkinID() const { return currentSkinID_; }
    // The last failed move to the Trash; the model never clears it (callers do, once shown).
    const std::optional<QString>& trashError() const { return trashError_; }
    void setTrashError(std::optional<QString> error);
    const QString& searchText() const { return searchText_; }
    // A different text schedules a delayed search.
    void setSearchText(QString text);
    SkinStatusFilter filter() const { return filter_; }
    // A different filter reloads at once.
    void setFilter(SkinStatusFilter filter);

    // The query of the search field and filter: the text trimmed, empty below two grapheme
    // clusters; the filter's statuses; limit pageSize, offset 0.
    SkinLibrary::SkinQuery query() const;
    // A search text of two or more grapheme clusters, or a filter other than all.
    bool isFiltered() const;
    // Some ok or partial skin is counted: the menus enable Next, Previous and Random Skin on it.
    bool canNavigate() const;

    // Listing ------------------------------------------------------------------------------------

    // The grid became visible: resolve the index, refresh the counts, load the first page unless
    // it is loaded.
    void appeared();
    // The grid went away: stop the resolution, the search, a further page, and a first page
    // still loading (phase idle). The step chain goes on.
    void disappeared();
    // The index was changed by someone else: fresh counts and, for an active grid, a reload.
    void indexDidChange();
    // Loads the first page of the current query afresh (also the retry of a failed load);
    // without a reader, appeared().
    void reload();
    // A cell for `record` is about to show: loads the next page when it is among the last
    // prefetchDistance items and more may follow.
    void loadMoreIfNeeded(const SkinLibrary::SkinRecord& record);
    // Retries a failed further page (the same offset).
    void retryLoadMore();
    // Runs the search at once; an active grid reloads even for the query shown.
    void searchNow();
    // Empties the search text (a delayed search follows when it was not empty).
    void clearSearch();

    // Actions ------------------------------------------------------------------------------------

    // True unless the record failed to parse.
    static bool canApply(const SkinLibrary::SkinRecord& record);
    // Loads the record's file (not for a failed record, nor without a skins folder); the record
    // becomes current before the load is asked for.
    void apply(const SkinLibrary::SkinRecord& record);
    // Queue a step to the next / previous loadable skin in library order after the current one
    // (the first / last without one), or to a random loadable skin.
    void next();
    void previous();
    void random();
    // The player loaded the skin file at `path`: the current skin becomes its record (none for a
    // file outside the skins folder at once; none for one the index lacks after the look-up),
    // unless an apply() came in between.
    void skinDidLoad(const QString& path);
    // Trashes the record's primary file in a task that holds the model until it ends.
    void moveToTrash(const SkinLibrary::SkinRecord& record);
    // Trashes the file at `path` (relative to the skins folder) and drops it from the index, its
    // thumbnail (when its skin lost its last file) and the list; true when the file is gone from
    // the folder. `name` is shown in trashError; the path's last component without one.
    QCoro::Task<bool> moveToTrash(QString path, std::optional<QString> name);
    // The record's thumbnail from the provider (its archive's path and `token` handed on);
    // nothing without a skins folder.
    QCoro::Task<std::optional<QImage>> thumbnail(SkinLibrary::SkinRecord record, Support::CancellationToken token = {});

Q_SIGNALS:
    void phaseChanged();
    void itemsChanged();
    void matchCountChanged();
    void countsChanged();
    void isLoadingMoreChanged();
    void loadMoreErrorChanged();
    void lastQueryDurationChanged();
    void hasMoreChanged();
    void currentSkinIDChanged();
    void trashErrorChanged();
    void searchTextChanged();
    void filterChanged();
    void isFilteredChanged();
    void canNavigateChanged();
    void trashed(); // after a file was trashed, on the main thread

    void itemsReset();
    void itemsAppended(qsizetype first, qsizetype count);
    void itemsRemoved(qsizetype first, qsizetype count);

private:
    SkinBrowserModel(IndexProvider indexProvider, FolderFunction folder,
                     std::shared_ptr<SkinThumbnailProviding> thumbnails, ApplySkin applySkin, RemoveFile removeFile,
                     qint64 pageSize, qint64 prefetchDistance, std::chrono::nanoseconds searchDelay,
                     Support::Clock& clock, Support::Sleeper& sleeper);

    // Setters of the observed state: store, then signal when the value changed.
    void setPhase(SkinBrowserPhase phase);
    void setMatchCount(std::optional<qint64> count);
    void setCounts(std::optional<SkinLibrary::SkinIndexCounts> counts);
    void setLoadingMore(bool loading);
    void setLoadMoreError(std::optional<QString> error);
    void setLastQueryDuration(std::optional<std::chrono::nanoseconds> duration);
    void setHasMore(bool hasMore);
    void setCurrentSkinID(std::optional<qint64> id);
    // items and the id set: emptied, replaced by a first page, a page appended (ids already
    // shown dropped), the rows of one path removed.
    void clearItems();
    void showFirstPage(QList<SkinLibrary::SkinRecord> rows);
    void appendPage(QList<SkinLibrary::SkinRecord> rows);
    void removeItemsWithPath(const QString& path);

    // The reader, resolved through the provider when there is none yet; a provider failure sets
    // phase failed and answers nothing.
    QCoro::Task<std::shared_ptr<SkinIndexReading>> resolveReader();
    // Fresh counts; a failure sets phase failed.
    QCoro::Task<void> refreshCounts(std::shared_ptr<SkinIndexReading> reader);
    void loadMore();
    void scheduleSearch(std::chrono::nanoseconds delay);
    void enqueue(Operation operation);
    void step(SkinLibrary::SkinNeighborDirection direction);

    // The detached tasks.
    QCoro::Task<void> runAppeared(Support::CancellationToken token);
    QCoro::Task<void> runIndexDidChange();
    QCoro::Task<void> runLoad(std::shared_ptr<SkinIndexReading> reader, SkinLibrary::SkinQuery query,
                              qint64 generation, Support::CancellationToken token);
    QCoro::Task<void> runMore(std::shared_ptr<SkinIndexReading> reader, SkinLibrary::SkinQuery query,
                              qint64 generation, Support::CancellationToken token);
    QCoro::Task<void> runSearch(std::chrono::nanoseconds delay, Support::CancellationToken token);
    QCoro::Task<void> runStep(std::optional<Support::Completion<void>> predecessor, Support::Completion<void> done,
                              Operation operation);
    QCoro::Task<void> runSkinDidLoad(QString relativePath, qint64 serial);
    static QCoro::Task<void> runStepOperation(QPointer<SkinBrowserModel> model,
                                              std::shared_ptr<SkinIndexReading> reader,
                                              std::optional<SkinLibrary::SkinNeighborDirection> direction);
    static QCoro::Task<void> holdWhileTrashing(std::shared_ptr<SkinBrowserModel> model, QString path, QString name);

    // Injected, never changed.
    const IndexProvider indexProvider_;
    const FolderFunction folder_;
    const std::shared_ptr<SkinThumbnailProviding> thumbnails_;
    const ApplySkin applySkin_;
    const RemoveFile removeFile_;
    const qint64 pageSize_;
    const qint64 prefetchDistance_;
    const std::chrono::nanoseconds searchDelay_;
    Support::Clock& clock_;
    Support::Sleeper& sleeper_;

    // Observed.
    SkinBrowserPhase phase_;
    QList<SkinLibrary::SkinRecord> items_;
    QSet<qint64> itemIDs_;
    std::optional<qint64> matchCount_;
    std::optional<SkinLibrary::SkinIndexCounts> counts_;
    bool isLoadingMore_ = false;
    std::optional<QString> loadMoreError_;
    std::optional<std::chrono::nanoseconds> lastQueryDuration_;
    bool hasMore_ = false;
    std::optional<qint64> currentSkinID_;
    std::optional<QString> trashError_;
    QString searchText_;
    SkinStatusFilter filter_ = SkinStatusFilter::all;

    // Working state.
    std::shared_ptr<SkinIndexReading> reader_;
    std::optional<SkinLibrary::SkinQuery> loadedQuery_;
    qint64 generation_ = 0;
    qint64 applySerial_ = 0;
    Support::LatestOnly loadTask_;
    Support::LatestOnly moreTask_;
    Support::LatestOnly searchTask_;
    Support::LatestOnly resolveTask_;
    // The newest step's completion, awaited by the next step.
    std::optional<Support::Completion<void>> stepTask_;
};

} // namespace SkinBrowser
