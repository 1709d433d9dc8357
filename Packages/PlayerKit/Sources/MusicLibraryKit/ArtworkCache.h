// Turns a source's opaque artwork references into small decoded images, kept in memory under a
// byte budget and an entry budget, least recently used first out. One fetch per reference runs
// at a time; references that turned out to have no usable image (not found, unsupported,
// undecodable) are remembered in a negative set and not fetched again. Nothing touches disk.
//
// Workload: the library window asks for the artwork of every row it shows, often for the same
// reference from several rows at once; images are at most `maxPixels` (200) on the longest edge.
//
// Threads and lifetime: confined to the thread that made it (the main thread) and held by
// std::shared_ptr. The backend call runs from that thread; decoding hops to a worker and back.
// A fetch keeps the cache alive until it ends, so a cache dropped by its owner mid-fetch is
// freed afterwards, never touched after being freed. A requester that stops waiting does not
// stop the fetch: the image is still cached.
//
// Outside bytes: the declared image size is read before any pixel is decoded; an unknown size,
// or one above 8,192 px a side, counts as undecodable.
#pragma once

#include "MusicBackendKit/ArtworkRef.h"
#include "MusicLibraryKit/Artwork.h"
#include "Support/SingleFlight.h"

#include <QByteArray>
#include <QCoroTask>
#include <QHash>
#include <QSet>

#include <cstdint>
#include <memory>
#include <optional>

namespace MusicBackendKit {
class MusicBackend;
}

namespace MusicLibraryKit {

class ArtworkCache : public std::enable_shared_from_this<ArtworkCache> {
public:
    struct Statistics {
        qint64 hits = 0;       // answered without a fetch: from memory or from the negative set
        qint64 misses = 0;     // started a new fetch
        qint64 fetches = 0;    // fetches that began running
        qint64 failures = 0;   // fetches that produced no image
        qint64 evictions = 0;  // entries removed to meet the budgets
        qint64 count = 0;      // cached images, as of the last insertion (0 after clear())
        qint64 bytes = 0;      // sum of the cached images' costs

        friend bool operator==(const Statistics&, const Statistics&) = default;
    };

    static constexpr qint64 thumbnailPixels = 200;
    static constexpr qint64 defaultLimitBytes = 33'554'432;
    static constexpr qint64 defaultLimitCount = 400;
    // The largest declared edge decoded; anything larger is undecodable.
    static constexpr int maxDecodedEdge = 8192;

    // limitBytes is kept as given; limitCount is at least 1.
    static std::shared_ptr<ArtworkCache> create(std::shared_ptr<MusicBackendKit::MusicBackend> backend,
                                                qint64 maxPixels, qint64 limitBytes,
                                                qint64 limitCount);

    qint64 maxPixels() const { return maxPixels_; }
    Statistics statistics() const { return stats_; }

    // The image for the reference: from memory, from a fetch in flight, or from a new fetch.
    // Nothing when the source has no usable image. Never throws.
    QCoro::Task<std::optional<Artwork>> image(MusicBackendKit::ArtworkRef ref);
    // The image if it is in memory now. No fetch, no count, no change of eviction order.
    std::optional<Artwork> cached(const MusicBackendKit::ArtworkRef& ref) const;
    // Drops every image and the negative set. Running fetches complete and insert as usual.
    void clear();

    // Decodes image bytes, scaled uniformly so the longest edge is at most maxPixels (never up)
    // with the image's orientation applied. Nothing for undecodable or oversized images.
    static std::optional<QImage> decode(const QByteArray& bytes, qint64 maxPixels);

private:
    struct Entry {
        Artwork artwork;
        std::uint64_t lastUsed = 0;
    };

    ArtworkCache(std::shared_ptr<MusicBackendKit::MusicBackend> backend, qint64 maxPixels,
                 qint64 limitBytes, qint64 limitCount);

    QCoro::Task<std::optional<Artwork>> fetch(MusicBackendKit::ArtworkRef ref);
    void rememberMissing(const MusicBackendKit::ArtworkRef& ref);
    std::optional<Artwork> touch(const MusicBackendKit::ArtworkRef& ref);
    void insert(const MusicBackendKit::ArtworkRef& ref, const Artwork& artwork);

    const qint64 maxPixels_;
    const std::shared_ptr<MusicBackendKit::MusicBackend> backend_;
    const qint64 limitBytes_;
    const qint64 limitCount_;
    QHash<MusicBackendKit::ArtworkRef, Entry> entries_;
    Support::SingleFlight<QString, std::optional<Artwork>> inFlight_;  // keyed by raw value
    QSet<MusicBackendKit::ArtworkRef> missing_;
    std::uint64_t tick_ = 0;
    Statistics stats_;
};

} // namespace MusicLibraryKit
