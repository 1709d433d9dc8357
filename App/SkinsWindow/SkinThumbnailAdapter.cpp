/*
 * Forwards the library grid's thumbnail requests to a shared SkinThumbnailCache, answering nothing
 * for a failed skin and the cache's image otherwise, and passes removals straight to the cache.
 */
#include "SkinThumbnailAdapter.h"

#include "SkinLibrary/Thumbnails/SkinThumbnailCache.h"

namespace Tavlen {

SkinThumbnailAdapter::SkinThumbnailAdapter(std::shared_ptr<SkinLibrary::SkinThumbnailCache> cache)
    : cache_(std::move(cache))
{
}

QCoro::Task<std::optional<QImage>> SkinThumbnailAdapter::thumbnail(SkinLibrary::SkinRecord record, QString path,
                                                                   Support::CancellationToken token)
{
    if (record.status == SkinLibrary::SkinStatus::failed)
        co_return std::nullopt;
    // A local copy of the shared pointer keeps the cache alive across the suspension below, even
    // if the adapter itself is destroyed while the request is pending.
    std::shared_ptr<SkinLibrary::SkinThumbnailCache> cache = cache_;
    auto asking = cache->thumbnail(record.hash, path, std::move(token));
    const std::optional<SkinLibrary::SkinThumbnail> thumbnail = co_await std::move(asking);
    if (!thumbnail)
        co_return std::nullopt;
    co_return std::optional<QImage>(thumbnail->image);
}

QCoro::Task<void> SkinThumbnailAdapter::remove(QString hash)
{
    cache_->remove(hash);
    co_return;
}

} // namespace Tavlen
