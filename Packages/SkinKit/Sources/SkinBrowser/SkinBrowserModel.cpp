// The library grid's listing: state and signals, reader resolution, counts, the first page,
// further pages with prefetch, the delayed search and the status filter. The actions on single
// skins are in SkinBrowserModelActions.cpp.
//
// Every task is a detached coroutine started on the main thread. A member coroutine takes a
// QPointer to the model before its first co_await and touches the model only after checking it
// again; everything else it uses is its own copy. Tasks are made first and awaited in a second
// statement (GCC 12 frees a lambda's captures twice inside a co_await operand). A member is
// returned as a copy (QCoro 0.8's return_value moves from any lvalue handed to co_return).
#include "SkinBrowser/SkinBrowserModel.h"

#include "SkinBrowser/FailureMessage.h"
#include "SkinBrowser/SkinBrowserLogging.h"

#include "Support/Clock.h"
#include "Support/Sleeper.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace SkinBrowser {

using SkinLibrary::SkinIndexCounts;
using SkinLibrary::SkinQuery;
using SkinLibrary::SkinRecord;
using SkinLibrary::SkinStatus;

// The constructor is private, so every model is owned by a std::shared_ptr, which
// shared_from_this() needs. The deleter calls deleteLater(), so dropping the last reference inside
// a slot or a task on the main thread defers destruction to the event loop instead of destroying
// the object under running code.
std::shared_ptr<SkinBrowserModel>
SkinBrowserModel::create(IndexProvider indexProvider, FolderFunction folder,
                         std::shared_ptr<SkinThumbnailProviding> thumbnails, ApplySkin applySkin,
                         RemoveFile removeFile, qint64 pageSize, qint64 prefetchDistance,
                         std::chrono::nanoseconds searchDelay, Support::Clock& clock, Support::Sleeper& sleeper)
{
    return std::shared_ptr<SkinBrowserModel>(
        new SkinBrowserModel(std::move(indexProvider), std::move(folder), std::move(thumbnails),
                             std::move(applySkin), std::move(removeFile), pageSize, prefetchDistance, searchDelay,
                             clock, sleeper),
        [](SkinBrowserModel* model) { model->deleteLater(); });
}

SkinBrowserModel::SkinBrowserModel(IndexProvider indexProvider, FolderFunction folder,
                                   std::shared_ptr<SkinThumbnailProviding> thumbnails, ApplySkin applySkin,
                                   RemoveFile removeFile, qint64 pageSize, qint64 prefetchDistance,
                                   std::chrono::nanoseconds searchDelay, Support::Clock& clock,
                                   Support::Sleeper& sleeper)
    : indexProvider_(std::move(indexProvider)), folder_(std::move(folder)), thumbnails_(std::move(thumbnails)),
      applySkin_(std::move(applySkin)), removeFile_(std::move(removeFile)), pageSize_(pageSize),
      prefetchDistance_(prefetchDistance), searchDelay_(searchDelay), clock_(clock), sleeper_(sleeper)
{
}

SkinBrowserModel::~SkinBrowserModel() = default;

// Observed state ---------------------------------------------------------------------------------

void SkinBrowserModel::setPhase(SkinBrowserPhase phase)
{
    if (phase_ == phase)
        return;
    phase_ = std::move(phase);
    Q_EMIT phaseChanged();
}

void SkinBrowserModel::setMatchCount(std::optional<qint64> count)
{
    if (matchCount_ == count)
        return;
    matchCount_ = count;
    Q_EMIT matchCountChanged();
}

void SkinBrowserModel::setCounts(std::optional<SkinIndexCounts> counts)
{
    if (counts_ == counts)
        return;
    // canNavigate() derives from counts_, so it is read before and after. Counts going from 3 ok
    // to 5 ok emit countsChanged() alone; going from 0 loadable to 1 also emits
    // canNavigateChanged().
    const bool couldNavigate = canNavigate();
    counts_ = std::move(counts);
    Q_EMIT countsChanged();
    if (canNavigate() != couldNavigate)
        Q_EMIT canNavigateChanged();
}

void SkinBrowserModel::setLoadingMore(bool loading)
{
    if (isLoadingMore_ == loading)
        return;
    isLoadingMore_ = loading;
    Q_EMIT isLoadingMoreChanged();
}

void SkinBrowserModel::setLoadMoreError(std::optional<QString> error)
{
    if (loadMoreError_ == error)
        return;
    loadMoreError_ = std::move(error);
    Q_EMIT loadMoreErrorChanged();
}

void SkinBrowserModel::setLastQueryDuration(std::optional<std::chrono::nanoseconds> duration)
{
    if (lastQueryDuration_ == duration)
        return;
    lastQueryDuration_ = duration;
    Q_EMIT lastQueryDurationChanged();
}

void SkinBrowserModel::setHasMore(bool hasMore)
{
    if (hasMore_ == hasMore)
        return;
    hasMore_ = hasMore;
    Q_EMIT hasMoreChanged();
}

void SkinBrowserModel::setCurrentSkinID(std::optional<qint64> id)
{
    if (currentSkinID_ == id)
        return;
    currentSkinID_ = id;
    Q_EMIT currentSkinIDChanged();
}

void SkinBrowserModel::setTrashError(std::optional<QString> error)
{
    if (trashError_ == error)
        return;
    trashError_ = std::move(error);
    Q_EMIT trashErrorChanged();
}

void SkinBrowserModel::setSearchText(QString text)
{
    if (searchText_ == text)
        return;
    // isFiltered() depends on the trimmed text, so only a crossing of the two-cluster threshold
    // emits isFilteredChanged(): "a" to "ab" does, "ab" to "abc" does not.
    const bool wasFiltered = isFiltered();
    searchText_ = std::move(text);
    Q_EMIT searchTextChanged();
    if (isFiltered() != wasFiltered)
        Q_EMIT isFilteredChanged();
    // Scheduled for every text change, but scheduleSearch() drops it when the trimmed query equals
    // the loaded one, so a trailing space typed after "abc" runs no search.
    scheduleSearch(searchDelay_);
}

void SkinBrowserModel::setFilter(SkinStatusFilter filter)
{
    if (filter_ == filter)
        return;
    const bool wasFiltered = isFiltered();
    filter_ = filter;
    Q_EMIT filterChanged();
    if (isFiltered() != wasFiltered)
        Q_EMIT isFilteredChanged();
    // A filter change skips the search delay; reload() falls back to appeared() while there is no
    // reader.
    reload();
}

SkinQuery SkinBrowserModel::query() const
{
    SkinQuery query;
    // Trimmed, then emptied below the hasText() threshold, so " a " gives the same query as no
    // text and a one-letter search equals the unfiltered list.
    query.text = searchText_.trimmed();
    if (!query.hasText())
        query.text.clear();
    query.statuses = statuses(filter_);
    query.limit = pageSize_;
    query.offset = 0;
    return query;
}

bool SkinBrowserModel::isFiltered() const
{
    if (filter_ != SkinStatusFilter::all)
        return true;
    SkinQuery text;
    text.text = searchText_.trimmed();
    return text.hasText();
}

bool SkinBrowserModel::canNavigate() const
{
    if (!counts_)
        return false;
    qint64 loadable = 0;
    // Sums only ok and partial, and a status absent from byStatus counts 0, so {partial: 2,
    // failed: 5} gives 2 and navigation is allowed.
    for (SkinStatus status : {SkinStatus::ok, SkinStatus::partial}) {
        const auto found = counts_->byStatus.find(status);
        if (found != counts_->byStatus.end())
            loadable += found->second;
    }
    return loadable > 0;
}

// items and the id set ---------------------------------------------------------------------------

void SkinBrowserModel::clearItems()
{
    // The id set is emptied unconditionally, but the signals fire only when rows were shown, so
    // clearing an empty grid emits nothing.
    itemIDs_.clear();
    if (items_.isEmpty())
        return;
    items_.clear();
    Q_EMIT itemsReset();
    Q_EMIT itemsChanged();
}

void SkinBrowserModel::showFirstPage(QList<SkinRecord> rows)
{
    // A first page may repeat an id too (the index changed between two reads): the first wins.
    QList<SkinRecord> shown;
    shown.reserve(rows.size());
    itemIDs_.clear();
    itemIDs_.reserve(rows.size());
    for (SkinRecord& row : rows) {
        if (itemIDs_.contains(row.id))
            continue;
        itemIDs_.insert(row.id);
        shown.append(std::move(row));
    }
    if (items_ == shown)
        return;
    items_ = std::move(shown);
    Q_EMIT itemsReset();
    Q_EMIT itemsChanged();
}

void SkinBrowserModel::appendPage(QList<SkinRecord> rows)
{
    // first is the index of the first new row: 200 shown plus a page of 200 with 3 ids already
    // shown gives itemsAppended(200, 197).
    const qsizetype first = items_.size();
    for (SkinRecord& row : rows) {
        if (itemIDs_.contains(row.id))
            continue;
        itemIDs_.insert(row.id);
        items_.append(std::move(row));
    }
    const qsizetype added = items_.size() - first;
    if (added == 0)
        return;
    Q_EMIT itemsAppended(first, added);
    Q_EMIT itemsChanged();
}

// Walks from the back and removes each contiguous run of matching rows with one itemsRemoved(), so
// rows before a run keep their indices. Paths a, x, x, b, x with x emit itemsRemoved(4, 1), then
// itemsRemoved(1, 2), then one itemsChanged().
void SkinBrowserModel::removeItemsWithPath(const QString& path)
{
    bool removed = false;
    qsizetype end = items_.size();
    while (end > 0) {
        if (items_.at(end - 1).primaryPath != path) {
            --end;
            continue;
        }
        qsizetype first = end - 1;
        while (first > 0 && items_.at(first - 1).primaryPath == path)
            --first;
        for (qsizetype i = first; i < end; ++i)
            itemIDs_.remove(items_.at(i).id);
        items_.remove(first, end - first);
        removed = true;
        Q_EMIT itemsRemoved(first, end - first);
        end = first;
    }
    if (removed)
        Q_EMIT itemsChanged();
}

// Reader and counts ------------------------------------------------------------------------------

QCoro::Task<std::shared_ptr<SkinIndexReading>> SkinBrowserModel::resolveReader()
{
    // A copy: QCoro 0.8's return_value(U&&) moves from an lvalue it is given, so
    // `co_return reader_;` would empty the member.
    if (reader_)
        co_return std::shared_ptr<SkinIndexReading>(reader_);
    QPointer<SkinBrowserModel> self(this);
    // The frame keeps its own copy: a provider written as a coroutine lambda keeps its captures
    // in the function object while the task runs.
    const IndexProvider provider = indexProvider_;
    std::shared_ptr<SkinIndexReading> reader;
    std::exception_ptr failure;
    // Catches both a throw from calling the provider and one from awaiting its task.
    try {
        auto providing = provider();
        reader = co_await std::move(providing);
    } catch (...) {
        failure = std::current_exception();
    }
    // The model is gone: the reader is handed back but stored nowhere.
    if (!self)
        co_return reader;
    if (failure) {
        // A failure that failureMessage() gives no message for leaves the phase alone; either way
        // no reader is returned.
        if (const std::optional<QString> message = failureMessage(failure))
            setPhase(SkinBrowserPhase::failed(*message));
        co_return std::shared_ptr<SkinIndexReading>();
    }
    // A null reader (no skins folder) is not kept, so the next resolution asks the provider again.
    if (reader)
        reader_ = reader;
    co_return reader;
}

QCoro::Task<void> SkinBrowserModel::refreshCounts(std::shared_ptr<SkinIndexReading> reader)
{
    QPointer<SkinBrowserModel> self(this);
    std::optional<SkinIndexCounts> counts;
    std::exception_ptr failure;
    try {
        auto counting = reader->counts();
        counts = co_await std::move(counting);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (counts) {
        setCounts(std::move(counts));
    } else if (const std::optional<QString> message = failureMessage(failure)) {
        setPhase(SkinBrowserPhase::failed(*message));
    }
}

// appeared, disappeared, indexDidChange ---------------------------------------------------------

void SkinBrowserModel::appeared()
{
    const Support::LatestOnly::Ticket ticket = resolveTask_.begin();
    [[maybe_unused]] QCoro::Task<void> task = runAppeared(ticket.token);
}

QCoro::Task<void> SkinBrowserModel::runAppeared(Support::CancellationToken token)
{
    QPointer<SkinBrowserModel> self(this);
    auto resolving = resolveReader();
    const std::shared_ptr<SkinIndexReading> reader = co_await std::move(resolving);
    if (!self)
        co_return;
    if (reader) {
        // A cancelled task still completes this path: the later appeared() reloads too, and its
        // generation wins.
        auto refreshing = refreshCounts(reader);
        co_await std::move(refreshing);
        if (!self)
            co_return;
        // A loaded grid keeps its page on reappearing. Every other phase reloads, including idle
        // after disappeared() stopped a first page.
        if (phase_.kind != SkinBrowserPhase::Kind::loaded)
            reload();
        co_return;
    }
    // Only the no-reader path honours cancellation, so a cancelled task never empties the grid.
    if (token.isCancelled())
        co_return;
    clearItems();
    setMatchCount(std::nullopt);
    setCounts(std::nullopt);
    // A failed phase stays, so the provider's error is not replaced by needsFolder.
    if (phase_.kind != SkinBrowserPhase::Kind::failed)
        setPhase(SkinBrowserPhase::needsFolder());
}

void SkinBrowserModel::disappeared()
{
    // Further pages, searches and resolutions are stopped. isLoadingMore is reset here because
    // runMore drops a cancelled page without touching it.
    resolveTask_.invalidate();
    searchTask_.invalidate();
    moreTask_.invalidate();
    setLoadingMore(false);
    // A loaded page stays for the next appeared(). Only a first page still loading is abandoned:
    // the generation bump makes runLoad discard late rows, and idle makes appeared() load again.
    if (phase_.kind == SkinBrowserPhase::Kind::loading) {
        loadTask_.invalidate();
        ++generation_;
        setPhase(SkinBrowserPhase::idle());
    }
}

void SkinBrowserModel::indexDidChange()
{
    [[maybe_unused]] QCoro::Task<void> task = runIndexDidChange();
}

QCoro::Task<void> SkinBrowserModel::runIndexDidChange()
{
    QPointer<SkinBrowserModel> self(this);
    auto resolving = resolveReader();
    const std::shared_ptr<SkinIndexReading> reader = co_await std::move(resolving);
    if (!self)
        co_return;
    // No reader: the counts go, and any phase but idle empties the grid and becomes needsFolder.
    if (!reader) {
        setCounts(std::nullopt);
        if (phase_.kind != SkinBrowserPhase::Kind::idle) {
            clearItems();
            setMatchCount(std::nullopt);
            setPhase(SkinBrowserPhase::needsFolder());
        }
        co_return;
    }
    auto refreshing = refreshCounts(reader);
    co_await std::move(refreshing);
    if (!self)
        co_return;
    // A newly found folder only makes the grid idle; the switch below then skips it, so its first
    // page waits for appeared() or reload().
    if (phase_.kind == SkinBrowserPhase::Kind::needsFolder)
        setPhase(SkinBrowserPhase::idle());
    switch (phase_.kind) {
    case SkinBrowserPhase::Kind::loading:
    case SkinBrowserPhase::Kind::loaded:
    case SkinBrowserPhase::Kind::failed:
        reload();
        break;
    case SkinBrowserPhase::Kind::needsFolder:
    case SkinBrowserPhase::Kind::idle:
        break;
    }
}

// First page -------------------------------------------------------------------------------------

void SkinBrowserModel::reload()
{
    // appeared() resolves the reader and, once it has one, calls back here unless the phase is
    // loaded.
    if (!reader_) {
        appeared();
        return;
    }
    // The generation moves first, so any runLoad or runMore already awaiting sees itself as stale.
    const qint64 generation = ++generation_;
    const Support::LatestOnly::Ticket ticket = loadTask_.begin();
    moreTask_.invalidate();
    setLoadingMore(false);
    setLoadMoreError(std::nullopt);
    clearItems();
    setMatchCount(std::nullopt);
    setHasMore(false);
    setPhase(SkinBrowserPhase::loading());
    const SkinQuery pageQuery = query();
    // Recorded when the load starts, not when it succeeds: scheduleSearch() compares against it,
    // and loadMore() copies it for each further page.
    loadedQuery_ = pageQuery;
    [[maybe_unused]] QCoro::Task<void> task = runLoad(reader_, pageQuery, generation, ticket.token);
}

QCoro::Task<void> SkinBrowserModel::runLoad(std::shared_ptr<SkinIndexReading> reader, SkinQuery query,
                                            qint64 generation, Support::CancellationToken token)
{
    QPointer<SkinBrowserModel> self(this);
    Support::Clock& clock = clock_;
    const Support::Clock::TimePoint start = clock.now();
    std::exception_ptr failure;
    try {
        auto reading = reader->skinsMatching(query);
        QList<SkinRecord> rows = co_await std::move(reading);
        // Dropped when the model is gone, when a later reload() or disappeared() moved the
        // generation, or when the token was cancelled.
        if (!self || generation_ != generation || token.isCancelled())
            co_return;
        const qsizetype rowCount = rows.size();
        // The measured time covers only the rows query, not the count that follows.
        setLastQueryDuration(std::chrono::duration_cast<std::chrono::nanoseconds>(clock.now() - start));
        showFirstPage(std::move(rows));
        // A full page means more may follow: with 200 matches and limit 200 this is true, and the
        // next page reads 0 rows and sets it false.
        setHasMore(rowCount == query.limit);
        setPhase(SkinBrowserPhase::loaded());
        qCDebug(lcSkinBrowser, "page 1: %ld rows", static_cast<long>(rowCount));

        // The count runs after the page is shown, so rows appear before matchCount, which stays
        // empty until then.
        auto counting = reader->countMatching(query);
        const qint64 count = co_await std::move(counting);
        if (!self || generation_ != generation || token.isCancelled())
            co_return;
        setMatchCount(count);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return;
    const std::optional<QString> message = failureMessage(failure);
    // A failure without a message, or one from a stale task, is not shown.
    if (!message || !self || generation_ != generation || token.isCancelled())
        co_return;
    // Being loaded here means the page succeeded and the count threw: the rows stay and the
    // failure is only logged.
    if (phase_.kind == SkinBrowserPhase::Kind::loaded)
        qCCritical(lcSkinBrowser, "count failed: %s", qUtf8Printable(*message));
    else
        setPhase(SkinBrowserPhase::failed(*message));
}

// Further pages ----------------------------------------------------------------------------------

void SkinBrowserModel::loadMoreIfNeeded(const SkinRecord& record)
{
    if (!hasMore_)
        return;
    // Only the last prefetchDistance rows count, and a negative distance counts as 0. With 200
    // rows and distance 40, a record at index 160 to 199 loads more; with distance 0 the loop
    // never runs.
    const qsizetype first = std::max<qsizetype>(0, items_.size() - std::max<qint64>(prefetchDistance_, 0));
    for (qsizetype i = items_.size() - 1; i >= first; --i) {
        if (items_.at(i).id == record.id) {
            loadMore();
            return;
        }
    }
}

void SkinBrowserModel::retryLoadMore()
{
    loadMore();
}

void SkinBrowserModel::loadMore()
{
    // Allows one further page at a time, and only after a full first page that has loaded, using
    // the query that page was loaded for.
    if (phase_.kind != SkinBrowserPhase::Kind::loaded || !hasMore_ || isLoadingMore_ || !reader_ || !loadedQuery_)
        return;
    setLoadingMore(true);
    setLoadMoreError(std::nullopt);
    SkinQuery pageQuery = *loadedQuery_;
    // The offset is the number of rows shown: after 200, the next read asks for rows from 200 on.
    pageQuery.offset = items_.size();
    const Support::LatestOnly::Ticket ticket = moreTask_.begin();
    [[maybe_unused]] QCoro::Task<void> task = runMore(reader_, std::move(pageQuery), generation_, ticket.token);
}

QCoro::Task<void> SkinBrowserModel::runMore(std::shared_ptr<SkinIndexReading> reader, SkinQuery query,
                                            qint64 generation, Support::CancellationToken token)
{
    QPointer<SkinBrowserModel> self(this);
    std::exception_ptr failure;
    try {
        auto reading = reader->skinsMatching(query);
        QList<SkinRecord> rows = co_await std::move(reading);
        // A cancelled page (disappeared, or a reload that made it stale) is dropped: its canceller
        // has reset isLoadingMore already.
        if (!self || generation_ != generation || token.isCancelled())
            co_return;
        const qsizetype rowCount = rows.size();
        appendPage(std::move(rows));
        // Compared with the rows read, not those added, so a page whose ids were all shown still
        // keeps paging.
        setHasMore(rowCount == query.limit);
        setLoadingMore(false);
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    // A failed page is shown only while current. With no message, isLoadingMore goes off and no
    // error is set.
    if (!self || generation_ != generation || token.isCancelled())
        co_return;
    setLoadingMore(false);
    if (const std::optional<QString> message = failureMessage(failure))
        setLoadMoreError(*message);
}

// Search -----------------------------------------------------------------------------------------

void SkinBrowserModel::scheduleSearch(std::chrono::nanoseconds delay)
{
    // Each call cancels the pending search, so every keystroke restarts the delay.
    searchTask_.invalidate();
    // When the text returns to what is loaded, nothing is scheduled and the pending search stays
    // cancelled. From loaded "a" (empty text), typing "ab" then deleting the b runs no search.
    if (loadedQuery_ && *loadedQuery_ == query())
        return;
    const Support::LatestOnly::Ticket ticket = searchTask_.begin();
    [[maybe_unused]] QCoro::Task<void> task = runSearch(delay, ticket.token);
}

QCoro::Task<void> SkinBrowserModel::runSearch(std::chrono::nanoseconds delay, Support::CancellationToken token)
{
    QPointer<SkinBrowserModel> self(this);
    try {
        auto sleeping = sleeper_.sleep(delay, token);
        co_await std::move(sleeping);
    } catch (...) {
        // An interrupted sleep is no failure; a cancellation is seen below.
    }
    // The token decides: if a newer scheduleSearch(), searchNow() or disappeared() cancelled it,
    // the search does not run; otherwise it reloads in any phase.
    if (token.isCancelled() || !self)
        co_return;
    reload();
}

void SkinBrowserModel::searchNow()
{
    searchTask_.invalidate();
    // The pending search is cancelled even when nothing loads; an idle or folderless grid waits
    // for appeared().
    if (phase_.kind == SkinBrowserPhase::Kind::idle || phase_.kind == SkinBrowserPhase::Kind::needsFolder)
        return;
    reload();
}

void SkinBrowserModel::clearSearch()
{
    // Goes through setSearchText(), so the delay and the equal-query check apply; an already empty
    // text does nothing.
    setSearchText(QString());
}

} // namespace SkinBrowser
