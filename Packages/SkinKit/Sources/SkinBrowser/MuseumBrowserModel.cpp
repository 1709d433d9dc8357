// The museum grid's pages: state and signals, the first page with the result cache before the
// service, next pages with prefetch, the delayed search and the NSFW switch. Badges, downloads
// and screenshots are in MuseumBrowserModelDownloads.cpp.
//
// Every task is a detached coroutine started on the main thread. A member coroutine takes a
// QPointer to the model before its first co_await and touches the model only after checking it
// again; the collaborators it awaits are its own shared copies, so they outlive a model dropped
// meanwhile. Tasks are made first and awaited in a second statement (GCC 12 frees a lambda's
// captures twice inside a co_await operand).
#include "SkinBrowser/MuseumBrowserModel.h"

#include "SkinBrowser/FailureMessage.h"
#include "SkinBrowser/MuseumBrowserLogging.h"

#include "SkinLibrary/SkinQuery.h"
#include "SkinMuseum/MuseumError.h"

#include "Support/Sleeper.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace SkinBrowser {

using SkinMuseum::MuseumPage;
using SkinMuseum::MuseumQuery;
using SkinMuseum::MuseumSkin;

namespace {

// The search field's length counts as the library's does.
static_assert(SkinLibrary::SkinQuery::minimumTextLength == MuseumBrowserModel::minimumSearchLength);

// Rethrows the failure to test its type: true only for a MuseumError of kind offline, false for
// any other exception; its one caller passes a pointer set in a catch block.
bool museumBrowserIsOffline(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const SkinMuseum::MuseumError& error) {
        return error.kind() == SkinMuseum::MuseumError::Kind::offline;
    } catch (...) {
        return false;
    }
}

} // namespace

// The shared pointer's deleter calls deleteLater instead of delete, so the model is destroyed from
// the event loop and not inside whatever call drops the last reference.
std::shared_ptr<MuseumBrowserModel>
MuseumBrowserModel::create(std::shared_ptr<SkinMuseum::MuseumPaging> client,
                           std::shared_ptr<SkinMuseum::MuseumDownloading> downloader,
                           std::shared_ptr<SkinMuseum::MuseumScreenshotProviding> screenshots, FolderFunction folder,
                           Lookup lookup, IndexAdded indexAdded, ApplySkin applySkin, ShowsNSFW showsNSFW,
                           SetShowsNSFW setShowsNSFW, qint64 pageSize, qint64 prefetchDistance,
                           std::chrono::nanoseconds searchDelay, Support::Sleeper& sleeper)
{
    return std::shared_ptr<MuseumBrowserModel>(
        new MuseumBrowserModel(std::move(client), std::move(downloader), std::move(screenshots), std::move(folder),
                               std::move(lookup), std::move(indexAdded), std::move(applySkin), std::move(showsNSFW),
                               std::move(setShowsNSFW), pageSize, prefetchDistance, searchDelay, sleeper),
        [](MuseumBrowserModel* model) { model->deleteLater(); });
}

// showsNSFW is read once for the initial switch and not kept; later changes go through
// setShowsNSFW, which passes them on to setShowsNSFWClosure_.
MuseumBrowserModel::MuseumBrowserModel(std::shared_ptr<SkinMuseum::MuseumPaging> client,
                                       std::shared_ptr<SkinMuseum::MuseumDownloading> downloader,
                                       std::shared_ptr<SkinMuseum::MuseumScreenshotProviding> screenshots,
                                       FolderFunction folder, Lookup lookup, IndexAdded indexAdded,
                                       ApplySkin applySkin, ShowsNSFW showsNSFW, SetShowsNSFW setShowsNSFW,
                                       qint64 pageSize, qint64 prefetchDistance, std::chrono::nanoseconds searchDelay,
                                       Support::Sleeper& sleeper)
    : client_(std::move(client)), downloader_(std::move(downloader)), screenshots_(std::move(screenshots)),
      folder_(std::move(folder)), lookup_(std::move(lookup)), indexAdded_(std::move(indexAdded)),
      applySkin_(std::move(applySkin)), setShowsNSFWClosure_(std::move(setShowsNSFW)), pageSize_(pageSize),
      prefetchDistance_(prefetchDistance), searchDelay_(searchDelay), sleeper_(sleeper), showsNSFW_(showsNSFW())
{
}

MuseumBrowserModel::~MuseumBrowserModel() = default;

// Observed state ---------------------------------------------------------------------------------

void MuseumBrowserModel::setPhase(MuseumBrowserPhase phase)
{
    // This and the setters below store and signal only on a change, so reload() and show() can set
    // every field without emitting for values that stay the same.
    if (phase_ == phase)
        return;
    phase_ = std::move(phase);
    Q_EMIT phaseChanged();
}

void MuseumBrowserModel::setTotal(std::optional<qint64> total)
{
    if (total_ == total)
        return;
    total_ = total;
    Q_EMIT totalChanged();
}

void MuseumBrowserModel::setHasMore(bool hasMore)
{
    if (hasMore_ == hasMore)
        return;
    hasMore_ = hasMore;
    Q_EMIT hasMoreChanged();
}

void MuseumBrowserModel::setLoadingMore(bool loading)
{
    if (isLoadingMore_ == loading)
        return;
    isLoadingMore_ = loading;
    Q_EMIT isLoadingMoreChanged();
}

void MuseumBrowserModel::setLoadMoreError(std::optional<QString> error)
{
    if (loadMoreError_ == error)
        return;
    loadMoreError_ = std::move(error);
    Q_EMIT loadMoreErrorChanged();
}

void MuseumBrowserModel::setUsingCachedResults(bool cached)
{
    if (usingCachedResults_ == cached)
        return;
    usingCachedResults_ = cached;
    Q_EMIT usingCachedResultsChanged();
}

void MuseumBrowserModel::setSearchText(QString text)
{
    if (searchText_ == text)
        return;
    searchText_ = std::move(text);
    Q_EMIT searchTextChanged();
    scheduleSearch();
}

void MuseumBrowserModel::setShowsNSFW(bool shows)
{
    if (showsNSFW_ == shows)
        return;
    showsNSFW_ = shows;
    Q_EMIT showsNSFWChanged();
    // The closure saves the preference; a grid still idle does not load here and picks up the new
    // switch when appeared() loads it.
    setShowsNSFWClosure_(shows);
    if (phase_.kind != MuseumBrowserPhase::Kind::idle)
        reload();
}

MuseumQuery MuseumBrowserModel::query() const
{
    // The text is trimmed and judged by SkinQuery, the same rule the library uses; without usable
    // text the grid browses. Both kinds start at offset 0 with pageSize_ as the page length, which
    // loadMore later reuses.
    SkinLibrary::SkinQuery text;
    text.text = searchText_.trimmed();
    if (!text.hasText())
        return MuseumQuery::browse(0, pageSize_, showsNSFW_);
    return MuseumQuery::search(text.text, 0, pageSize_, showsNSFW_);
}

// items and the MD5 set --------------------------------------------------------------------------

void MuseumBrowserModel::setItems(QList<MuseumSkin> skins)
{
    // The MD5 set is rebuilt even when the list is equal, so it always matches items_ when
    // appendItems checks against it.
    itemMD5s_.clear();
    itemMD5s_.reserve(skins.size());
    for (const MuseumSkin& skin : skins)
        itemMD5s_.insert(skin.md5);
    if (items_ == skins)
        return;
    items_ = std::move(skins);
    Q_EMIT itemsReset();
    Q_EMIT itemsChanged();
}

QList<MuseumSkin> MuseumBrowserModel::appendItems(const QList<MuseumSkin>& skins)
{
    // Checked against the skins shown before this page, so a repeat within the page stays.
    QList<MuseumSkin> kept;
    kept.reserve(skins.size());
    for (const MuseumSkin& skin : skins) {
        if (!itemMD5s_.contains(skin.md5))
            kept.append(skin);
    }
    // first is the row where the new skins begin: with 50 shown and a page of 50 of which 3 are
    // already shown, itemsAppended(50, 47) follows; itemsChanged is emitted even when nothing was
    // kept.
    const qsizetype first = items_.size();
    for (const MuseumSkin& skin : kept) {
        itemMD5s_.insert(skin.md5);
        items_.append(skin);
    }
    if (!kept.isEmpty())
        Q_EMIT itemsAppended(first, kept.size());
    Q_EMIT itemsChanged();
    return kept;
}

// appeared, disappeared --------------------------------------------------------------------------

void MuseumBrowserModel::appeared()
{
    // A loaded or loading grid is left as it is; any other phase loads again.
    if (phase_.kind == MuseumBrowserPhase::Kind::loaded || phase_.kind == MuseumBrowserPhase::Kind::loading)
        return;
    reload();
}

void MuseumBrowserModel::disappeared()
{
    // The pending search and next page are cancelled; the first page only while it loads, with a
    // new generation so its continuation is dropped and an idle phase so appeared() starts it
    // again. A loaded page stays.
    searchTask_.invalidate();
    moreTask_.invalidate();
    setLoadingMore(false);
    if (phase_.kind == MuseumBrowserPhase::Kind::loading) {
        loadTask_.invalidate();
        ++generation_;
        setPhase(MuseumBrowserPhase::idle());
    }
}

// First page -------------------------------------------------------------------------------------

void MuseumBrowserModel::retry()
{
    reload();
}

void MuseumBrowserModel::reload()
{
    // The new generation and ticket make every earlier runLoad and runMore stale before the state
    // is cleared and the phase becomes loading.
    const qint64 generation = ++generation_;
    const Support::LatestOnly::Ticket ticket = loadTask_.begin();
    moreTask_.invalidate();
    searchTask_.invalidate();
    setLoadingMore(false);
    setLoadMoreError(std::nullopt);
    setUsingCachedResults(false);
    setItems({});
    setTotal(std::nullopt);
    setHasMore(false);
    setPhase(MuseumBrowserPhase::loading());
    const MuseumQuery pageQuery = query();
    loadedQuery_ = pageQuery;
    nextOffset_ = 0;
    [[maybe_unused]] QCoro::Task<void> task = runLoad(client_, pageQuery, generation, ticket.token);
}

QCoro::Task<void> MuseumBrowserModel::runLoad(std::shared_ptr<SkinMuseum::MuseumPaging> client, MuseumQuery query,
                                              qint64 generation, Support::CancellationToken token)
{
    QPointer<MuseumBrowserModel> self(this);
    // Current means the model still exists, no reload or disappearance has changed the generation
    // since, and the token is not cancelled.
    const auto isCurrent = [&] { return self && generation_ == generation && !token.isCancelled(); };

    std::optional<SkinMuseum::MuseumCachedPage> cached;
    try {
        auto reading = client->cachedPage(query);
        cached = co_await std::move(reading);
    } catch (...) {
        // The cache never throws; a page it cannot give counts as absent.
    }
    if (!isCurrent())
        co_return;
    const bool showedCached = cached.has_value();
    // A cached page shows at once; a fresh one ends the load, while a stale one stays on screen as
    // the service is asked.
    if (cached) {
        show(cached->page, query);
        if (!cached->isStale)
            co_return;
    }

    std::exception_ptr failure;
    try {
        auto fetching = client->page(query, token);
        const MuseumPage page = co_await std::move(fetching);
        if (!isCurrent())
            co_return;
        setUsingCachedResults(false);
        show(page, query);
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    const std::optional<QString> message = failureMessage(failure);
    if (!message || !isCurrent())
        co_return;
    qCCritical(lcMuseumBrowser, "museum page failed: %s", qUtf8Printable(*message));
    const bool offline = museumBrowserIsOffline(failure);
    // With a cached page on screen the phase stays loaded and only an offline failure marks it as
    // cached results; without one the phase shows the message as offline or failed.
    if (showedCached)
        setUsingCachedResults(offline);
    else
        setPhase(offline ? MuseumBrowserPhase::offline(*message) : MuseumBrowserPhase::failed(*message));
}

void MuseumBrowserModel::show(const MuseumPage& page, const MuseumQuery& query)
{
    setItems(page.skins);
    setTotal(page.total);
    setHasMore(page.hasMore);
    // The first page starts at 0, so the next offset is its length: with pageSize_ 50 the next
    // page asks from 50.
    nextOffset_ = query.first();
    setPhase(MuseumBrowserPhase::loaded());
    [[maybe_unused]] QCoro::Task<void> badging = badge(page.skins);
}

// Next pages -------------------------------------------------------------------------------------

void MuseumBrowserModel::loadMoreIfNeeded(const MuseumSkin& skin)
{
    if (!hasMore_)
        return;
    // The prefetch window is the last prefetchDistance_ rows, a negative distance counting as 0:
    // with 50 rows and a distance of 10, rows 40 to 49 trigger the next page, and a distance of 0
    // leaves the window empty.
    const qsizetype first = std::max<qsizetype>(0, items_.size() - std::max<qint64>(prefetchDistance_, 0));
    for (qsizetype i = items_.size() - 1; i >= first; --i) {
        if (items_.at(i).md5 == skin.md5) {
            loadMore();
            return;
        }
    }
}

void MuseumBrowserModel::retryLoadMore()
{
    loadMore();
}

void MuseumBrowserModel::loadMore()
{
    // Next pages follow only a loaded first page with more to come, one at a time, so a burst of
    // triggers from the window starts a single request.
    if (phase_.kind != MuseumBrowserPhase::Kind::loaded || !hasMore_ || isLoadingMore_ || !loadedQuery_)
        return;
    setLoadingMore(true);
    setLoadMoreError(std::nullopt);
    const MuseumQuery& loaded = *loadedQuery_;
    // The next query keeps the loaded query's kind, text, NSFW switch and page length, first(),
    // and moves only the offset.
    const MuseumQuery next =
        loaded.kind() == MuseumQuery::Kind::search
            ? MuseumQuery::search(loaded.text(), nextOffset_, loaded.first(), loaded.includeNSFW())
            : MuseumQuery::browse(nextOffset_, loaded.first(), loaded.includeNSFW());
    const Support::LatestOnly::Ticket ticket = moreTask_.begin();
    [[maybe_unused]] QCoro::Task<void> task = runMore(client_, next, generation_, ticket.token);
}

QCoro::Task<void> MuseumBrowserModel::runMore(std::shared_ptr<SkinMuseum::MuseumPaging> client, MuseumQuery query,
                                              qint64 generation, Support::CancellationToken token)
{
    QPointer<MuseumBrowserModel> self(this);
    // A page of a cancelled task (disappeared(), or a reload that made it stale) is dropped,
    // success or failure: its canceller has reset isLoadingMore, and the offset stays for the
    // next attempt.
    const auto isCurrent = [&] { return self && generation_ == generation && !token.isCancelled(); };

    std::exception_ptr failure;
    QList<MuseumSkin> kept;
    try {
        auto fetching = client->page(query, token);
        const MuseumPage page = co_await std::move(fetching);
        if (!isCurrent())
            co_return;
        // Skins already shown are dropped, yet the offset moves by the full page length: offset 50
        // with length 50 gives 100 however many were kept.
        kept = appendItems(page.skins);
        setHasMore(page.hasMore);
        nextOffset_ = query.offset() + query.first();
        setLoadingMore(false);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        // On success only the newly kept skins are badged, and this task awaits the badging.
        auto badging = badge(std::move(kept));
        co_await std::move(badging);
        co_return;
    }
    // A failed page of a stale task is dropped; otherwise loading ends and, unless it was a
    // cancellation, the message shows. The offset is unchanged, so retryLoadMore asks for the same
    // page.
    if (!isCurrent())
        co_return;
    setLoadingMore(false);
    if (const std::optional<QString> message = failureMessage(failure))
        setLoadMoreError(*message);
}

// Search -----------------------------------------------------------------------------------------

void MuseumBrowserModel::scheduleSearch()
{
    // A newer edit cancels the pending search first; an idle grid does not search, since
    // appeared() loads with the current text.
    searchTask_.invalidate();
    if (phase_.kind == MuseumBrowserPhase::Kind::idle)
        return;
    // Text that gives the loaded query again, such as added trailing spaces, starts no search.
    if (loadedQuery_ && *loadedQuery_ == query())
        return;
    const Support::LatestOnly::Ticket ticket = searchTask_.begin();
    [[maybe_unused]] QCoro::Task<void> task = runSearch(ticket.token);
}

QCoro::Task<void> MuseumBrowserModel::runSearch(Support::CancellationToken token)
{
    QPointer<MuseumBrowserModel> self(this);
    try {
        // A newer edit invalidates this token through scheduleSearch, and the check after the wait
        // then ends this task.
        auto sleeping = sleeper_.sleep(searchDelay_, token);
        co_await std::move(sleeping);
    } catch (...) {
        // An interrupted sleep is no failure; a cancellation is seen below.
    }
    if (!self || token.isCancelled())
        co_return;
    // The query is compared again after the delay, as the text may have gone back to the loaded
    // query.
    if (!loadedQuery_ || *loadedQuery_ != query())
        reload();
}

void MuseumBrowserModel::searchNow()
{
    // Drops the pending delayed search and reloads at once, even when the query has not changed.
    searchTask_.invalidate();
    reload();
}

} // namespace SkinBrowser
