// The view model of the Skins window's museum grid: skins of the Winamp Skin Museum one page at a
// time, browsed or searched, with or without those flagged not safe for work, shown from the
// result cache first and kept on screen when the service cannot be reached; and, per skin, a
// badge when the local library already holds it, its download into the skins folder and its
// screenshot.
//
// It knows nothing of windows, files or the player: pages come from a MuseumPaging, downloads
// from a MuseumDownloading, screenshots from a MuseumScreenshotProviding; the skins folder, the
// skin index, adding a downloaded file to the index, applying a skin and storing the NSFW switch
// are closures. The player model builds one lazily (page size 60, prefetch 12, search delay
// 0.4 s) and calls indexDidChange() after every index pass and trashed file; the Skins window
// calls appeared() and disappeared(), binds searchText and showsNSFW, reads the rest, calls
// loadMoreIfNeeded() as cells appear and primaryAction() when one is activated.
//
// Phases (MuseumBrowserPhase), first page only:
//
//   any --reload() (retry, searchNow, a delayed search, the NSFW switch, appeared)--> loading
//                                                                                  (reload)
//   loading --a cached page is shown--> loaded                                     (runLoad/show)
//   loading --the service's page is shown--> loaded                                (runLoad/show)
//   loaded (cached) --the service's page--> loaded, page replaced, not cached      (runLoad)
//   loaded (cached) --offline--> loaded, usingCachedResults                        (runLoad)
//   loaded (cached) --another failure--> loaded, not cached, only logged           (runLoad)
//   loading --offline, nothing cached--> offline(message)                          (runLoad)
//   loading --another failure, nothing cached--> failed(message)                   (runLoad)
//   loading --disappeared()--> idle                                                (disappeared)
//   idle, offline, failed --appeared()--> loading                                  (appeared)
//
// Next pages never change the phase; they use isLoadingMore and loadMoreError.
//
// One skin's download (downloads, by MD5):
//
//   no entry / failed --primaryAction() with a folder, not downloaded--> running   (primaryAction)
//   running --primaryAction()--> running, answer busy                              (primaryAction)
//   running --done--> no entry, downloaded[md5] = its file, applied                (runDownload)
//   running --failed--> failed(message)                                            (runDownload)
//
// Staleness: `generation` advances with every reload() and with a disappeared() during loading;
// a first or next page applies only while its generation is current and its own task was not
// cancelled (the next page checks its token too, so a page cut off by disappeared() is dropped,
// not shown as a failure). Tasks kept in a field (load, more, search) have their cancellation in
// a Support::LatestOnly; the client gets each page task's token. Every task holds the model
// weakly (a QPointer checked after every co_await) and its collaborators strongly; badge and
// download tasks are kept nowhere and never cancelled, so a download finishes even when the model
// is gone. A cancellation is never shown.
//
// Paging keeps the set of MD5s shown beside `items` (filled by a shown first page, grown by each
// append, emptied by reload()). A next page drops the skins already shown but keeps an MD5 that
// repeats within the page, so `items` may hold one MD5 on several rows.
//
// Signals: each observed value has a <name>Changed() emitted right after a different value is
// stored (never for an equal one). Changes in place always notify: an append to items emits
// itemsChanged() (with itemsAppended(first, count) before it when rows were added), and every set
// or removal of one entry of downloaded or downloads emits downloadedEntryChanged(md5) /
// downloadEntryChanged(md5) and then the property's signal, also when nothing changed. A whole
// new list of items emits itemsReset() before itemsChanged(). items() is a reference to the one
// list; hold no copy of it.
//
// Log ("co.quorbel.tavlen.SkinMuseum"): error "museum page failed: <message>", error "museum
// badge lookup failed: <message>", info "museum skin <md5> ready". The search text is never
// logged.
//
// Lifetime: held by std::shared_ptr with a deleteLater() deleter (create()). The sleeper outlives
// it.
//
// Threads: the main thread only; its tasks, every closure and `lookup` run there too.
#pragma once

#include "SkinBrowser/MuseumBrowserPhase.h"
#include "SkinBrowser/MuseumDownloadState.h"
#include "SkinBrowser/MuseumPrimaryActionResult.h"
#include "SkinBrowser/SkinIndexReading.h"

#include "SkinMuseum/MuseumDownloading.h"
#include "SkinMuseum/MuseumPaging.h"
#include "SkinMuseum/MuseumScreenshotProviding.h"

#include "Support/CancellationToken.h"
#include "Support/LatestOnly.h"

#include <QByteArray>
#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace Support {
class Sleeper;
}

namespace SkinBrowser {

class MuseumBrowserModel final : public QObject {
    Q_OBJECT

public:
    // The skins folder (absolute), nothing while none is chosen.
    using FolderFunction = std::function<std::optional<QString>()>;
    // The skin index, opened when needed; null while none is open. May throw, synchronously or
    // from the task.
    using Lookup = std::function<QCoro::Task<std::shared_ptr<SkinIndexReading>>()>;
    // Adds the downloaded file at the absolute path to the skin index (and refreshes whatever
    // shows it). Awaited before the skin counts as downloaded.
    using IndexAdded = std::function<QCoro::Task<void>(QString path)>;
    // Loads the skin archive at the absolute path. Not awaited.
    using ApplySkin = std::function<void(const QString&)>;
    // The stored NSFW switch, read once by the constructor.
    using ShowsNSFW = std::function<bool()>;
    // Stores a changed NSFW switch.
    using SetShowsNSFW = std::function<void(bool)>;

    // A trimmed search text shorter than this (in grapheme clusters) browses instead.
    static constexpr qsizetype minimumSearchLength = 2;

    // Stores the injected values and calls `showsNSFW` once; starts nothing and calls nothing
    // else. `pageSize` is the `first` of every query, `prefetchDistance` (not negative) how close
    // to the end of `items` a shown cell starts the next page, `searchDelay` how long typing must
    // pause before the search runs (slept on `sleeper`).
    static std::shared_ptr<MuseumBrowserModel>
    create(std::shared_ptr<SkinMuseum::MuseumPaging> client, std::shared_ptr<SkinMuseum::MuseumDownloading> downloader,
           std::shared_ptr<SkinMuseum::MuseumScreenshotProviding> screenshots, FolderFunction folder, Lookup lookup,
           IndexAdded indexAdded, ApplySkin applySkin, ShowsNSFW showsNSFW, SetShowsNSFW setShowsNSFW, qint64 pageSize,
           qint64 prefetchDistance, std::chrono::nanoseconds searchDelay, Support::Sleeper& sleeper);

    ~MuseumBrowserModel() override;

    // Observed state -----------------------------------------------------------------------------

    const MuseumBrowserPhase& phase() const { return phase_; }
    // The skins on screen, in the service's order, pages appended.
    const QList<SkinMuseum::MuseumSkin>& items() const { return items_; }
    // The total of the first page shown (browse pages only).
    std::optional<qint64> total() const { return total_; }
    // Whether a further page may follow.
    bool hasMore() const { return hasMore_; }
    bool isLoadingMore() const { return isLoadingMore_; }
    // The message of the last failed next page.
    const std::optional<QString>& loadMoreError() const { return loadMoreError_; }
    // The page on screen came from the result cache because the service could not be reached.
    bool usingCachedResults() const { return usingCachedResults_; }
    // MD5 → absolute path of a local copy in the skins folder.
    const QHash<QString, QString>& downloaded() const { return downloaded_; }
    // MD5 → running or failed download.
    const QHash<QString, MuseumDownloadState>& downloads() const { return downloads_; }
    const QString& searchText() const { return searchText_; }
    // A different text schedules a delayed search.
    void setSearchText(QString text);
    bool showsNSFW() const { return showsNSFW_; }
    // A different value is stored (and handed to the setShowsNSFW closure), then the grid
    // reloads unless it is idle.
    void setShowsNSFW(bool shows);

    // The first-page query of the search text and the switch: search of the trimmed text when it
    // has at least minimumSearchLength grapheme clusters, browse otherwise; offset 0, first
    // pageSize.
    SkinMuseum::MuseumQuery query() const;

    // Pages and search (MuseumBrowserModel.cpp) -------------------------------------------------

    // The grid became visible: loads the first page unless one is shown or loading.
    void appeared();
    // The grid went away: stops the search and a next page, and a first page still loading
    // (phase idle). A shown page and an error stay.
    void disappeared();
    // The status view's retry: reload().
    void retry();
    // Loads the first page of query() from scratch.
    void reload();
    // A cell for `skin` is about to show: loads the next page when it is among the last
    // prefetchDistance items and more may follow.
    void loadMoreIfNeeded(const SkinMuseum::MuseumSkin& skin);
    // The footer's retry after a failed next page (the same offset).
    void retryLoadMore();
    // The search field was submitted: reloads at once, even for the query shown.
    void searchNow();

    // Downloads and badges (MuseumBrowserModelDownloads.cpp) ------------------------------------

    // The skin index changed: re-checks the badges of the skins on screen. Returns at once.
    void indexDidChange();
    bool isDownloaded(const SkinMuseum::MuseumSkin& skin) const;
    // The cell's main action: applies a downloaded skin, or starts its download (which goes on in
    // the background). Answers at once.
    MuseumPrimaryActionResult primaryAction(const SkinMuseum::MuseumSkin& skin);
    // The skin's screenshot as undecoded bytes; nothing when the provider fails (a cancelled
    // `token`, handed to it, included).
    QCoro::Task<std::optional<QByteArray>> screenshot(SkinMuseum::MuseumSkin skin,
                                                      Support::CancellationToken token = {});

Q_SIGNALS:
    void phaseChanged();
    void itemsChanged();
    void totalChanged();
    void hasMoreChanged();
    void isLoadingMoreChanged();
    void loadMoreErrorChanged();
    void usingCachedResultsChanged();
    void downloadedChanged();
    void downloadsChanged();
    void searchTextChanged();
    void showsNSFWChanged();

    void itemsReset();
    void itemsAppended(qsizetype first, qsizetype count);
    void downloadedEntryChanged(const QString& md5);
    void downloadEntryChanged(const QString& md5);

private:
    MuseumBrowserModel(std::shared_ptr<SkinMuseum::MuseumPaging> client,
                       std::shared_ptr<SkinMuseum::MuseumDownloading> downloader,
                       std::shared_ptr<SkinMuseum::MuseumScreenshotProviding> screenshots, FolderFunction folder,
                       Lookup lookup, IndexAdded indexAdded, ApplySkin applySkin, ShowsNSFW showsNSFW,
                       SetShowsNSFW setShowsNSFW, qint64 pageSize, qint64 prefetchDistance,
                       std::chrono::nanoseconds searchDelay, Support::Sleeper& sleeper);

    // Setters of the observed state: store, then signal when the value changed.
    void setPhase(MuseumBrowserPhase phase);
    void setTotal(std::optional<qint64> total);
    void setHasMore(bool hasMore);
    void setLoadingMore(bool loading);
    void setLoadMoreError(std::optional<QString> error);
    void setUsingCachedResults(bool cached);
    // items and the MD5 set: a whole new list; a page appended (skins already shown dropped,
    // repeats within the page kept); answers the skins appended.
    void setItems(QList<SkinMuseum::MuseumSkin> skins);
    QList<SkinMuseum::MuseumSkin> appendItems(const QList<SkinMuseum::MuseumSkin>& skins);
    // One entry of downloaded / downloads, always signalled.
    void setDownloaded(const QString& md5, const QString& path);
    void removeDownloaded(const QString& md5);
    void setDownload(const QString& md5, MuseumDownloadState state);
    void removeDownload(const QString& md5);

    void show(const SkinMuseum::MuseumPage& page, const SkinMuseum::MuseumQuery& query);
    void loadMore();
    void scheduleSearch();

    // The detached tasks.
    QCoro::Task<void> runLoad(std::shared_ptr<SkinMuseum::MuseumPaging> client, SkinMuseum::MuseumQuery query,
                              qint64 generation, Support::CancellationToken token);
    QCoro::Task<void> runMore(std::shared_ptr<SkinMuseum::MuseumPaging> client, SkinMuseum::MuseumQuery query,
                              qint64 generation, Support::CancellationToken token);
    QCoro::Task<void> runSearch(Support::CancellationToken token);
    QCoro::Task<void> badge(QList<SkinMuseum::MuseumSkin> skins);
    QCoro::Task<void> runDownload(std::shared_ptr<SkinMuseum::MuseumDownloading> downloader,
                                  SkinMuseum::MuseumSkin skin, QString folder);
    // The downloader's `existing`: the local copy of a content hash, from the index.
    static QCoro::Task<std::optional<QString>> existingCopy(Lookup lookup, QString folder, QString sha256);

    // Injected, never changed.
    const std::shared_ptr<SkinMuseum::MuseumPaging> client_;
    const std::shared_ptr<SkinMuseum::MuseumDownloading> downloader_;
    const std::shared_ptr<SkinMuseum::MuseumScreenshotProviding> screenshots_;
    const FolderFunction folder_;
    const Lookup lookup_;
    const IndexAdded indexAdded_;
    const ApplySkin applySkin_;
    const SetShowsNSFW setShowsNSFWClosure_;
    const qint64 pageSize_;
    const qint64 prefetchDistance_;
    const std::chrono::nanoseconds searchDelay_;
    Support::Sleeper& sleeper_;

    // Observed.
    MuseumBrowserPhase phase_;
    QList<SkinMuseum::MuseumSkin> items_;
    QSet<QString> itemMD5s_;
    std::optional<qint64> total_;
    bool hasMore_ = false;
    bool isLoadingMore_ = false;
    std::optional<QString> loadMoreError_;
    bool usingCachedResults_ = false;
    QHash<QString, QString> downloaded_;
    QHash<QString, MuseumDownloadState> downloads_;
    QString searchText_;
    bool showsNSFW_ = false;

    // Working state.
    std::optional<SkinMuseum::MuseumQuery> loadedQuery_;
    qint64 nextOffset_ = 0;
    qint64 generation_ = 0;
    // Counts finished downloads; each MD5 keeps the count at its last finish, so a badge lookup
    // begun earlier leaves that badge alone.
    quint64 downloadsEnded_ = 0;
    QHash<QString, quint64> downloadEndedAt_;
    Support::LatestOnly loadTask_;
    Support::LatestOnly moreTask_;
    Support::LatestOnly searchTask_;
};

} // namespace SkinBrowser
