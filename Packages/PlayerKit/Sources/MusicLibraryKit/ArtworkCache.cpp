#include "MusicLibraryKit/ArtworkCache.h"

#include "MusicBackendKit/MusicBackend.h"
#include "MusicBackendKit/MusicBackendError.h"
#include "Support/Logging.h"
#include "Support/ThreadHop.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>
#include <cmath>

TAVLEN_LOGGING_CATEGORY(lcArtworkCache, "ArtworkCache")

using MusicBackendKit::ArtworkRef;
using MusicBackendKit::MusicBackendError;

namespace MusicLibraryKit {

namespace {

// Bytes per row times rows of the decoded image.
qint64 cost(const Artwork& artwork)
{
    return qint64(artwork.image.bytesPerLine()) * artwork.image.height();
}

} // namespace

std::shared_ptr<ArtworkCache> ArtworkCache::create(std::shared_ptr<MusicBackendKit::MusicBackend> backend,
                                                   qint64 maxPixels, qint64 limitBytes,
                                                   qint64 limitCount)
{
    return std::shared_ptr<ArtworkCache>(
        new ArtworkCache(std::move(backend), maxPixels, limitBytes, limitCount));
}

ArtworkCache::ArtworkCache(std::shared_ptr<MusicBackendKit::MusicBackend> backend, qint64 maxPixels,
                           qint64 limitBytes, qint64 limitCount)
    : maxPixels_(maxPixels), backend_(std::move(backend)), limitBytes_(limitBytes),
      limitCount_(std::max<qint64>(limitCount, 1))
{
}

QCoro::Task<std::optional<Artwork>> ArtworkCache::image(ArtworkRef ref)
{
    // Keeps the cache alive while this request waits, whatever its owner does meanwhile.
    const std::shared_ptr<ArtworkCache> self = shared_from_this();
    if (std::optional<Artwork> artwork = touch(ref)) {
        ++stats_.hits;
        co_return artwork;
    }
    if (missing_.contains(ref)) {
        ++stats_.hits;
        co_return std::nullopt;
    }
    if (!inFlight_.isInFlight(ref.rawValue))
        ++stats_.misses;
    // The fetch belongs to no requester: it runs to its end and stores its image even when
    // nobody waits for it any more. The work is a named object: GCC 12 destroys a temporary
    // bound to a reference inside a co_await expression twice.
    const auto startFetch = [self, ref] { return self->fetch(ref); };
    co_return co_await inFlight_.run(ref.rawValue, startFetch);
}

std::optional<Artwork> ArtworkCache::cached(const ArtworkRef& ref) const
{
    const auto found = entries_.constFind(ref);
    if (found == entries_.constEnd())
        return std::nullopt;
    return found->artwork;
}

void ArtworkCache::clear()
{
    entries_.clear();
    missing_.clear();
    stats_.count = 0;
    stats_.bytes = 0;
}

QCoro::Task<std::optional<Artwork>> ArtworkCache::fetch(ArtworkRef ref)
{
    const std::shared_ptr<ArtworkCache> self = shared_from_this();
    ++stats_.fetches;
    QByteArray bytes;
    try {
        bytes = co_await backend_->artwork(ref, maxPixels_, {});
    } catch (const MusicBackendError& error) {
        if (error.kind() == MusicBackendError::Kind::notFound
            || error.kind() == MusicBackendError::Kind::unsupported)
            rememberMissing(ref);
        else
            ++stats_.failures;
        qCDebug(lcArtworkCache, "artwork failed, %lld failures", stats_.failures);
        co_return std::nullopt;
    } catch (...) {
        // Transport errors and cancellation: a plain failure, fetched again next time.
        ++stats_.failures;
        co_return std::nullopt;
    }

    std::optional<QImage> decoded;
    bool hopped = true;
    try {
        auto decodeBytes = [bytes, maxPixels = maxPixels_] { return decode(bytes, maxPixels); };
        decoded = co_await Support::runOnWorker(std::move(decodeBytes));
    } catch (...) {
        hopped = false;  // the worker pool dropped the work (shutting down)
    }
    if (!hopped) {
        ++stats_.failures;
        co_return std::nullopt;
    }
    if (!decoded) {
        rememberMissing(ref);
        qCDebug(lcArtworkCache, "artwork not decodable, %lld failures", stats_.failures);
        co_return std::nullopt;
    }
    const Artwork artwork{std::move(*decoded)};
    insert(ref, artwork);
    co_return artwork;
}

void ArtworkCache::rememberMissing(const ArtworkRef& ref)
{
    ++stats_.failures;
    if (missing_.size() >= limitCount_)
        missing_.clear();
    missing_.insert(ref);
}

std::optional<Artwork> ArtworkCache::touch(const ArtworkRef& ref)
{
    const auto found = entries_.find(ref);
    if (found == entries_.end())
        return std::nullopt;
    found->lastUsed = ++tick_;
    return found->artwork;
}

void ArtworkCache::insert(const ArtworkRef& ref, const Artwork& artwork)
{
    if (const auto old = entries_.constFind(ref); old != entries_.constEnd())
        stats_.bytes -= cost(old->artwork);
    entries_.insert(ref, Entry{artwork, ++tick_});
    stats_.bytes += cost(artwork);

    // The newest entry has the largest stamp, so it is never the one evicted: a single image
    // larger than the byte budget stays as the only entry.
    while (entries_.size() >= 2 && (stats_.bytes > limitBytes_ || entries_.size() > limitCount_)) {
        auto oldest = entries_.begin();
        for (auto it = entries_.begin(); it != entries_.end(); ++it)
            if (it->lastUsed < oldest->lastUsed)
                oldest = it;
        stats_.bytes -= cost(oldest->artwork);
        entries_.erase(oldest);
        ++stats_.evictions;
    }
    stats_.count = entries_.size();
}

std::optional<QImage> ArtworkCache::decode(const QByteArray& bytes, qint64 maxPixels)
{
    QByteArray data = bytes;
    QBuffer buffer(&data);
    if (!buffer.open(QIODevice::ReadOnly))
        return std::nullopt;
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);

    // The declared size, read before any pixel: a few bytes can declare an image of gigabytes.
    const QSize declared = reader.size();
    if (!declared.isValid() || declared.isEmpty() || declared.width() > maxDecodedEdge
        || declared.height() > maxDecodedEdge)
        return std::nullopt;

    // Uniform scale by the longest edge. Qt scales before it applies the orientation, so the
    // aspect stays right for rotated images.
    const int longest = std::max(declared.width(), declared.height());
    if (maxPixels > 0 && longest > maxPixels) {
        const double scale = double(maxPixels) / longest;
        reader.setScaledSize(QSize(std::max(1, int(std::lround(declared.width() * scale))),
                                   std::max(1, int(std::lround(declared.height() * scale)))));
    }
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace MusicLibraryKit
