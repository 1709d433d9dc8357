// A collection that a music source serves in offset pages, shown page by page: the first page
// when the owner asks (reload), the next ones while the user scrolls towards the end (the
// prefetch trigger), records whose id the list already holds dropped (the first occurrence
// wins), loads that were superseded or cancelled kept from touching the list, and a failed first
// page (the list's failed phase) told apart from a failed next page (a retryable load-more
// error). Local edits (insert, replace, remove, update) apply the models' optimistic changes.
//
// The list knows nothing of sources: it loads through a Loader the owner hands in. A Loader is a
// plain callable returning the task of a coroutine that takes its arguments by value (the
// backend call itself, for instance), so that dropping the list during a load frees nothing the
// running coroutine uses; each load keeps its own copy of the loader until it ends.
//
// Workload: lists of up to some 100,000 records, appended a page (typically 100) at a time while
// views ask for the row they show. An id -> index hash makes every lookup O(1), so the cost of a
// page does not grow with the records already loaded; an insert or removal before the end
// renumbers the entries after it.
//
// Phases:  idle --reload() with a loader--> loading --page--> loaded
//                                                   --error--> failed(message)
//          any --reload() with a loader--> loading;  any --reset() or reload() without--> idle;
//          loading --cancel()--> idle.
// Next pages are a sub-state of loaded: isLoadingMore from loadMore() until the page is applied
// or fails (loadMoreError) or a start-over intervenes.
//
// Threads: the main thread only; loads run as detached coroutines there and hold the list
// weakly, so a destroyed list drops its result.
#pragma once

#include "LibraryBrowser/PagedListBase.h"
#include "MusicBackendKit/MediaID.h"
#include "MusicBackendKit/Page.h"
#include "MusicBackendKit/PageRequest.h"
#include "Support/CancellationToken.h"
#include "Support/CancelledError.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QPointer>

#include <algorithm>
#include <exception>
#include <functional>
#include <optional>
#include <utility>

namespace LibraryBrowser {

template <typename T>
class PagedList final : public PagedListBase {
public:
    using Loader = std::function<QCoro::Task<MusicBackendKit::Page<T>>(MusicBackendKit::PageRequest,
                                                                       Support::CancellationToken)>;

    // Loads nothing; the owner calls reload() or reload(Loader).
    PagedList(qint64 pageSize, qint64 prefetchDistance, Loader loader = {})
        : PagedListBase(pageSize, prefetchDistance), loader_(std::move(loader))
    {
    }

    const QList<T>& items() const { return items_; }
    qsizetype count() const override { return items_.size(); }

    // The index of the record with that id.
    std::optional<qsizetype> indexOf(const MusicBackendKit::MediaID& id) const
    {
        const auto found = index_.constFind(id);
        if (found == index_.constEnd())
            return std::nullopt;
        return *found;
    }

    // Replaces the loader (an empty one clears it), then reload().
    void reload(Loader loader)
    {
        loader_ = std::move(loader);
        reload();
    }

    // Starts over from offset 0: the running load is cancelled and made stale, the list
    // emptied; with a loader the first page loads (phase loading), without one the phase is idle.
    void reload()
    {
        const Support::LatestOnly::Ticket ticket = loads_.begin();
        clear();
        if (!loader_) {
            setPhase(ListPhase::idle());
            return;
        }
        setPhase(ListPhase::loading());
        start(ticket, MusicBackendKit::PageRequest{0, pageSize()}, true);
    }

    // Empties the list and forgets the loader; loads nothing.
    void reset()
    {
        loads_.invalidate();
        loader_ = {};
        clear();
        setPhase(ListPhase::idle());
    }

    // Stops the running load but keeps what is loaded; a first page that was loading leaves the
    // phase idle, so the next load of its section starts it again.
    void cancel()
    {
        loads_.invalidate();
        setLoadingMore(false);
        if (phase().kind == ListPhase::Kind::loading)
            setPhase(ListPhase::idle());
    }

    // The prefetch trigger: loads the next page when the record is among the last
    // prefetchDistance() records (inclusive bound: with 100 records and a distance of 10, rows 90
    // to 99). Views call it when a row becomes visible, not from every paint or data read: a
    // stored loadMoreError does not block the next trigger, so a trigger fired on every repaint
    // would hammer a failing source.
    void loadMoreIfNeeded(const T& item) { loadMoreIfNeeded(item.id); }
    void loadMoreIfNeeded(const MusicBackendKit::MediaID& id)
    {
        const auto index = indexOf(id);
        if (index && *index >= items_.size() - prefetchDistance())
            loadMore();
    }

    // Loads the next page when the first page is loaded, no next page is loading, one exists and
    // a loader is set; otherwise nothing. The request is exactly the last page's nextOffset.
    void loadMore()
    {
        if (phase().kind != ListPhase::Kind::loaded || isLoadingMore() || !nextOffset() || !loader_)
            return;
        setLoadingMore(true);
        setLoadMoreError(std::nullopt);
        // Nothing else runs now, so the next page may take a new ticket.
        const Support::LatestOnly::Ticket ticket = loads_.begin();
        start(ticket, MusicBackendKit::PageRequest{*nextOffset(), pageSize()}, false);
    }

    // The footer's Retry: clears the load-more error, then loadMore().
    void retryLoadMore()
    {
        setLoadMoreError(std::nullopt);
        loadMore();
    }

    // Inserts a record whose id is not held yet at `index` clamped to 0...count(), raising a
    // known total by 1. A record whose id is held changes nothing, total included.
    void insert(T item, qsizetype index)
    {
        if (index_.contains(item.id))
            return;
        const qsizetype at = std::clamp<qsizetype>(index, 0, items_.size());
        items_.insert(at, std::move(item));
        renumberFrom(at);
        if (total())
            setTotal(*total() + 1);
        Q_EMIT itemInserted(at);
        Q_EMIT itemsChanged();
    }

    // Overwrites the record with the same id; false when there is none.
    bool replace(T item)
    {
        const auto index = indexOf(item.id);
        if (!index)
            return false;
        store(*index, std::move(item));
        return true;
    }

    // Removes the record with that id; returns it with its former index. A known total goes
    // down by 1, never below 0.
    std::optional<std::pair<T, qsizetype>> remove(const MusicBackendKit::MediaID& id)
    {
        const auto index = indexOf(id);
        if (!index)
            return std::nullopt;
        Q_EMIT itemAboutToBeRemoved(*index);
        T removed = items_.takeAt(*index);
        index_.remove(id);
        renumberFrom(*index);
        if (total())
            setTotal(std::max<qint64>(*total() - 1, 0));
        Q_EMIT itemRemoved(*index);
        Q_EMIT itemsChanged();
        return std::pair<T, qsizetype>(std::move(removed), *index);
    }

    // Edits a copy of the record with that id and stores it back, unless the edit changed the
    // id (then nothing changes).
    template <typename Edit>
    void update(const MusicBackendKit::MediaID& id, Edit&& edit)
    {
        const auto index = indexOf(id);
        if (!index)
            return;
        T copy = items_.at(*index);
        edit(copy);
        if (!(copy.id == id))
            return;
        store(*index, std::move(copy));
    }

private:
    void clear()
    {
        const bool hadItems = !items_.isEmpty();
        items_.clear();
        index_.clear();
        if (hadItems) {
            Q_EMIT itemsReset();
            Q_EMIT itemsChanged();
        }
        setTotal(std::nullopt);
        setNextOffset(std::nullopt);
        setLoadMoreError(std::nullopt);
        setLoadingMore(false);
    }

    void store(qsizetype index, T item)
    {
        if (items_.at(index) == item)
            return;
        items_[index] = std::move(item);
        Q_EMIT itemReplaced(index);
        Q_EMIT itemsChanged();
    }

    void renumberFrom(qsizetype first)
    {
        for (qsizetype i = first; i < items_.size(); ++i)
            index_.insert(items_.at(i).id, i);
    }

    void start(const Support::LatestOnly::Ticket& ticket, MusicBackendKit::PageRequest request,
               bool isFirst)
    {
        // Detached: the task frees itself when it ends.
        [[maybe_unused]] QCoro::Task<void> task =
            run(QPointer<PagedList>(this), loader_, request, ticket, isFirst);
    }

    // One page load. Everything it uses is its own copy; the list is held weakly.
    static QCoro::Task<void> run(QPointer<PagedList> list, Loader loader,
                                 MusicBackendKit::PageRequest request,
                                 Support::LatestOnly::Ticket ticket, bool isFirst)
    {
        std::optional<MusicBackendKit::Page<T>> page;
        std::exception_ptr failure;
        try {
            auto loading = loader(request, ticket.token);
            page = co_await std::move(loading);
        } catch (const Support::CancelledError&) {
            co_return;
        } catch (...) {
            failure = std::current_exception();
        }
        if (!list)
            co_return;
        if (failure)
            list->fail(failure, ticket, isFirst);
        else
            list->finish(std::move(*page), ticket);
    }

    // Applies an arrived page of a current load: new ids appended in page order, the total when
    // the page has one, the next offset (none after an empty page), then loaded.
    void finish(MusicBackendKit::Page<T> page, const Support::LatestOnly::Ticket& ticket)
    {
        if (!loads_.isCurrent(ticket))
            return;
        const qsizetype first = items_.size();
        for (T& item : page.items) {
            if (index_.contains(item.id))
                continue;
            index_.insert(item.id, items_.size());
            items_.append(std::move(item));
        }
        const qsizetype added = items_.size() - first;
        if (added > 0) {
            Q_EMIT itemsAppended(first, added);
            Q_EMIT itemsChanged();
        }
        if (page.total)
            setTotal(page.total);
        setNextOffset(page.items.isEmpty() ? std::nullopt : page.nextOffset);
        setLoadingMore(false);
        setPhase(ListPhase::loaded());
    }

    QList<T> items_;
    QHash<MusicBackendKit::MediaID, qsizetype> index_;  // id -> index in items_, for every record
    Loader loader_;
};

} // namespace LibraryBrowser
