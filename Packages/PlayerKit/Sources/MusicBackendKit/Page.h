// The answer to a PageRequest: the items of the window and where the next window starts.
//
// Sources build pages with make(): with a known total there is a next page while the items are
// not empty and end at less than the total, so a short page does not end the list; without a
// total a page shorter than the limit is the last.
#pragma once

#include "MusicBackendKit/PageRequest.h"
#include "Support/HashCombine.h"

#include <QList>

#include <optional>

namespace MusicBackendKit {

template <typename T>
struct Page {
    QList<T> items;                     // in list order
    qint64 offset = 0;                  // position of the first item in the whole list
    std::optional<qint64> total;        // length of the whole list when the source knows it
    std::optional<qint64> nextOffset;   // where the next page starts; absent on the last page

    static Page make(QList<T> items, const PageRequest& request, std::optional<qint64> total)
    {
        const qint64 count = items.size();
        const qint64 end = request.offset + count;
        const bool hasNext = count > 0 && (total ? end < *total : count >= request.limit);
        Page page;
        page.items = std::move(items);
        page.offset = request.offset;
        page.total = total;
        if (hasNext)
            page.nextOffset = end;
        return page;
    }

    // The one page that holds a whole list.
    static Page last(QList<T> items)
    {
        Page page;
        page.total = items.size();
        page.items = std::move(items);
        return page;
    }

    std::optional<PageRequest> next(qint64 limit) const
    {
        if (!nextOffset)
            return std::nullopt;
        return PageRequest{*nextOffset, limit};
    }

    bool hasMore() const { return nextOffset.has_value(); }

    friend bool operator==(const Page&, const Page&) = default;
    friend size_t qHash(const Page& p, size_t seed = 0)
    {
        return Support::hashFields(seed, p.items, p.offset, p.total, p.nextOffset);
    }
};

} // namespace MusicBackendKit
