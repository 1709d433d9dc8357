// The part of PagedList that does not depend on the record type: the observable state of the
// first page and of next pages, the fixed page size and prefetch distance, the failure hook and
// the generation guard, with the Qt signals the views bind to.
//
// Signals: each property has a <name>Changed() signal, emitted right after a different value is
// stored (never for an equal one). hasMoreChanged follows the private next offset. Besides
// itemsChanged(), the list emits range signals that the item-model adapters of the views turn
// into row insertions and removals: itemsAppended(first, count) for an arrived page,
// itemInserted(index), itemRemoved(index), itemReplaced(index), and itemsReset() when the
// items were emptied by reload() or reset(). Each range signal comes right before its
// itemsChanged(). A removal is also announced by itemAboutToBeRemoved(index) while the record is
// still held, as an item model must announce it to its views.
//
// Threads: the main thread only.
#pragma once

#include "LibraryBrowser/ListPhase.h"
#include "Support/LatestOnly.h"

#include <QObject>
#include <QString>

#include <exception>
#include <functional>
#include <optional>

namespace LibraryBrowser {

class PagedListBase : public QObject {
    Q_OBJECT

public:
    // Told every failure the list records (not cancellations, not stale loads), on the main
    // thread, before the list's state changes.
    std::function<void(std::exception_ptr)> onFailure;

    const ListPhase& phase() const { return phase_; }
    // The size of the whole collection as the source last reported it.
    std::optional<qint64> total() const { return total_; }
    bool isLoadingMore() const { return isLoadingMore_; }
    const std::optional<QString>& loadMoreError() const { return loadMoreError_; }
    // A next page exists (the last applied page named where it starts).
    bool hasMore() const { return nextOffset_.has_value(); }
    qint64 pageSize() const { return pageSize_; }
    qint64 prefetchDistance() const { return prefetchDistance_; }

    // The number of records held.
    virtual qsizetype count() const = 0;

Q_SIGNALS:
    void itemsChanged();
    void phaseChanged();
    void totalChanged();
    void isLoadingMoreChanged();
    void loadMoreErrorChanged();
    void hasMoreChanged();

    void itemsAppended(qsizetype first, qsizetype count);
    void itemInserted(qsizetype index);
    void itemAboutToBeRemoved(qsizetype index);
    void itemRemoved(qsizetype index);
    void itemReplaced(qsizetype index);
    void itemsReset();

protected:
    // Page size raised to at least 1, prefetch distance to at least 0.
    PagedListBase(qint64 pageSize, qint64 prefetchDistance);

    void setPhase(ListPhase phase);
    void setTotal(std::optional<qint64> total);
    void setLoadingMore(bool loading);
    void setLoadMoreError(std::optional<QString> error);
    void setNextOffset(std::optional<qint64> offset);
    std::optional<qint64> nextOffset() const { return nextOffset_; }

    // Records a failed load of `ticket` (Failure handling): nothing for a stale ticket; else the
    // hook, then the first page's failed phase or the next page's load-more error.
    void fail(std::exception_ptr error, const Support::LatestOnly::Ticket& ticket, bool isFirst);

    // The generation guard of the running load. Every start-over (reload, reset, cancel) and
    // every next page begins or invalidates it.
    Support::LatestOnly loads_;

private:
    const qint64 pageSize_;
    const qint64 prefetchDistance_;
    ListPhase phase_;
    std::optional<qint64> total_;
    bool isLoadingMore_ = false;
    std::optional<QString> loadMoreError_;
    std::optional<qint64> nextOffset_;
};

} // namespace LibraryBrowser
