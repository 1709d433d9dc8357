// Recommendations: the server's recommendation folders as rows, the items of one row, and the
// resolution of a bare reference into its record. Nothing is filtered at row level and nothing is
// cached; the server's order is kept everywhere, items of unknown shape are skipped.
#include "MusicAssistantKit/Backend/MusicAssistantBackend.h"

#include "MusicAssistantKit/Backend/MAMapping.h"
#include "MusicAssistantKit/Backend/MusicAssistantBackendSteps.h"
#include "MusicAssistantKit/MARequest.h"
#include "MusicAssistantKit/Models/MARecommendationFolder.h"
#include "MusicAssistantKit/Models/MARecommendationItem.h"

#include "MusicBackendKit/MusicBackendError.h"

namespace MusicAssistantKit {

using namespace MusicBackendKit;
using namespace MusicAssistantBackendSteps;

QCoro::Task<QList<RecommendationRow>> MusicAssistantBackend::recommendationRows(Token token)
{
    // Every failure, including a missing client, a failed call and a decode error, passes through
    // map before being rethrown, so callers only see mapped errors.
    try {
        auto client = requireClient(client_);
        const MARequest request = MARequest::recommendations();
        auto calling = client->call(request, std::nullopt, token);
        const MAJSON reply = co_await std::move(calling);
        const auto folders = decodeReply<QList<MARecommendationFolder>>(reply, request.command);
        QList<RecommendationRow> rows;
        // Each folder becomes exactly one row, in the server's order, with no filtering.
        rows.reserve(folders.size());
        for (const MARecommendationFolder& folder : folders)
            rows.append(MAMapping::recommendationRow(folder));
        co_return rows;
    } catch (...) {
        std::rethrow_exception(map(std::current_exception()));
    }
}

QCoro::Task<QList<RecommendationItem>> MusicAssistantBackend::recommendationItems(RecommendationRow row, Token token)
{
    try {
        auto client = requireClient(client_);
        // The row's provider and itemID identify which folder's items to fetch.
        const MARequest request = MARequest::recommendationItems(row.provider, row.itemID);
        auto calling = client->call(request, std::nullopt, token);
        const MAJSON reply = co_await std::move(calling);
        const auto found = decodeReply<QList<MARecommendationItem>>(reply, request.command);
        QList<RecommendationItem> items;
        items.reserve(found.size());
        // Items that recommendationItem maps to nothing are left out while the rest keep their
        // order, so the result can be shorter than the reply.
        for (const MARecommendationItem& item : found)
            if (std::optional<RecommendationItem> mapped = MAMapping::recommendationItem(item))
                items.append(std::move(*mapped));
        co_return items;
    } catch (...) {
        std::rethrow_exception(map(std::current_exception()));
    }
}

QCoro::Task<RecommendationItem> MusicAssistantBackend::resolve(RecommendationItem item, Token token)
{
    // Only the Other case is looked up, by its uri. Any other item is returned unchanged, with no
    // client check and no request.
    const auto* other = std::get_if<RecommendationItem::Other>(&item.value);
    if (!other)
        co_return item;
    try {
        auto client = requireClient(client_);
        const MARequest request = MARequest::itemByURI(other->uri);
        auto calling = client->call(request, std::nullopt, token);
        const MAJSON reply = co_await std::move(calling);
        const auto found = decodeReply<MARecommendationItem>(reply, request.command);
        // If the fetched record still maps to nothing, the original item is returned rather than
        // an error.
        if (std::optional<RecommendationItem> mapped = MAMapping::recommendationItem(found))
            co_return std::move(*mapped);
        co_return item;
    } catch (...) {
        std::rethrow_exception(map(std::current_exception()));
    }
}

} // namespace MusicAssistantKit
