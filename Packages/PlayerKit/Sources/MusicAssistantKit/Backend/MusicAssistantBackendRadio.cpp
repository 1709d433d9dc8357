// Radio: the server's stations and favourite stations page by page, and adding a station by its
// stream address. Lists are read leniently (MARadio::lenientList), so one malformed station costs
// only itself; counts are asked with every page, never cached.
//
// Paging counts the elements the server sent, not the stations that read: a page of 100 elements
// of which 2 do not read still moves the next offset on by 100, so the next page neither overlaps
// this one nor counts as the last because it looks short.
#include "MusicAssistantKit/Backend/MusicAssistantBackend.h"

#include "MusicAssistantKit/Backend/MAMapping.h"
#include "MusicAssistantKit/Backend/MARadio.h"
#include "MusicAssistantKit/Backend/MusicAssistantBackendSteps.h"
#include "MusicAssistantKit/MARequest.h"

#include "MusicBackendKit/MusicBackendError.h"

#include "Support/TaskGroup.h"

namespace MusicAssistantKit {

using namespace MusicBackendKit;
using namespace MusicAssistantBackendSteps;

QCoro::Task<Page<LibraryRadio>> MusicAssistantBackend::radioListing(MARequest list, MARequest count,
                                                                    PageRequest page, Token token)
{
    try {
        auto client = requireClient(client_);
        Support::TaskGroup<MAJSON> group(token);
        group.add([client, list](Support::CancellationToken child) {
            return client->call(list, std::nullopt, child);
        });
        group.add([client, count](Support::CancellationToken child) {
            return countOrNull(client, count, child);
        });
        auto waiting = group.waitForAll();
        const std::vector<MAJSON> replies = co_await std::move(waiting);

        const MAJSON& listReply = replies[0];
        const QList<MARadio> stations = MARadio::lenientList(listReply);
        QList<LibraryRadio> items;
        items.reserve(stations.size());
        for (const MARadio& station : stations)
            items.append(MAMapping::libraryRadio(station));
        const std::optional<qint64> total = replies[1].intValue();
        const qint64 sent = listReply.arrayData() ? qint64(listReply.arrayData()->size()) : 0;

        Page<LibraryRadio> result = Page<LibraryRadio>::make(std::move(items), page, total);
        result.nextOffset.reset();
        const qint64 end = page.offset + sent;
        if (!result.items.isEmpty() && (total ? end < *total : sent >= page.limit))
            result.nextOffset = end;
        co_return result;
    } catch (...) {
        std::rethrow_exception(map(std::current_exception()));
    }
}

QCoro::Task<Page<LibraryRadio>> MusicAssistantBackend::radios(PageRequest page, Token token)
{
    auto listing = radioListing(
        MARequest::libraryItems(MAMediaKind::radio, page.limit, page.offset, QStringLiteral("sort_name"), false),
        MARequest::count(MAMediaKind::radio, false), page, token);
    co_return co_await std::move(listing);
}

QCoro::Task<Page<LibraryRadio>> MusicAssistantBackend::favoriteRadios(PageRequest page, Token token)
{
    auto listing = radioListing(MARequest::favoriteLibraryItems(MAMediaKind::radio, page.limit, page.offset),
                                MARequest::favoriteCount(MAMediaKind::radio), page, token);
    co_return co_await std::move(listing);
}

QCoro::Task<LibraryRadio> MusicAssistantBackend::addRadio(QString url, QString name, Token token)
{
    auto performing = perform(MARequest::addRadio(url, name), token);
    const MAJSON reply = co_await std::move(performing);
    try {
        co_return MAMapping::libraryRadio(reply.decode<MARadio>());
    } catch (const MADecodeError&) {
    }
    co_return LibraryRadio(MediaID(MediaKind::radio, url), name, std::nullopt, std::nullopt);
}

} // namespace MusicAssistantKit
