/*
 * Implements the type-independent state of a paged list: the clamped constructor, setters that
 * store a value and emit its Changed signal only when it differs, and the recording of a failed
 * load for the current ticket.
 */
#include "LibraryBrowser/PagedListBase.h"

#include "Support/ErrorSentence.h"

#include <algorithm>

namespace LibraryBrowser {

// A page size of 0 or less becomes 1, so every request asks for at least one record; with a
// prefetch distance of 0, PagedList's prefetch trigger never fires, because no row index reaches
// count().
PagedListBase::PagedListBase(qint64 pageSize, qint64 prefetchDistance)
    : pageSize_(std::max<qint64>(pageSize, 1)), prefetchDistance_(std::max<qint64>(prefetchDistance, 0))
{
}

void PagedListBase::setPhase(ListPhase phase)
{
    if (phase_ == phase)
        return;
    phase_ = std::move(phase);
    Q_EMIT phaseChanged();
}

void PagedListBase::setTotal(std::optional<qint64> total)
{
    if (total_ == total)
        return;
    total_ = total;
    Q_EMIT totalChanged();
}

void PagedListBase::setLoadingMore(bool loading)
{
    if (isLoadingMore_ == loading)
        return;
    isLoadingMore_ = loading;
    Q_EMIT isLoadingMoreChanged();
}

void PagedListBase::setLoadMoreError(std::optional<QString> error)
{
    if (loadMoreError_ == error)
        return;
    loadMoreError_ = std::move(error);
    Q_EMIT loadMoreErrorChanged();
}

// Every offset is stored, but hasMoreChanged fires only when presence flips: 100 to 200 emits
// nothing, 200 to none emits.
void PagedListBase::setNextOffset(std::optional<qint64> offset)
{
    const bool had = nextOffset_.has_value();
    nextOffset_ = offset;
    if (had != nextOffset_.has_value())
        Q_EMIT hasMoreChanged();
}

void PagedListBase::fail(std::exception_ptr error, const Support::LatestOnly::Ticket& ticket,
                         bool isFirst)
{
    // A ticket is stale once a reload, reset, cancel or next page has begun since its load
    // started; its error reaches neither the hook nor the state.
    if (!loads_.isCurrent(ticket))
        return;
    if (onFailure)
        onFailure(error);
    const QString message = Support::errorSentenceOrUnknown(error);
    // A first page leaves the list in its failed phase; a next page keeps the loaded phase and the
    // records and stores a message that retryLoadMore clears.
    if (isFirst) {
        setPhase(ListPhase::failed(message));
    } else {
        setLoadingMore(false);
        setLoadMoreError(message);
    }
}

} // namespace LibraryBrowser
