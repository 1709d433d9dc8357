// The library grid's thumbnails from the application's one SkinThumbnailCache: a failed skin has
// none (its archive is never parsed again for a picture), any other the cache's image for its
// content hash. The grid's cancellation token is handed to the cache unchanged.
//
// Main thread, like the cache it holds.
#pragma once

#include "SkinBrowser/SkinThumbnailProviding.h"

#include <memory>

namespace SkinLibrary {
class SkinThumbnailCache;
}

namespace Tavlen {

class SkinThumbnailAdapter final : public SkinBrowser::SkinThumbnailProviding {
public:
    explicit SkinThumbnailAdapter(std::shared_ptr<SkinLibrary::SkinThumbnailCache> cache);

    const std::shared_ptr<SkinLibrary::SkinThumbnailCache>& cache() const { return cache_; }

    // SkinThumbnailProviding
    QCoro::Task<std::optional<QImage>> thumbnail(SkinLibrary::SkinRecord record, QString path,
                                                 Support::CancellationToken token) override;
    QCoro::Task<void> remove(QString hash) override;

private:
    std::shared_ptr<SkinLibrary::SkinThumbnailCache> cache_;
};

} // namespace Tavlen
