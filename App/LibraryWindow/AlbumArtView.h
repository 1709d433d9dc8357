// The artwork slot of the library window's rows: a per-list loader of artwork thumbnails and the
// painting of the thumbnail or its placeholder. Rows are painted, not widgets, so one loader
// serves a whole list.
//
// Loading: for rows that enter view (the list's signal; never from paint) request() takes the
// image from the active cache's memory when it is there, else asks the cache for it, with at most
// one request in flight per reference and none for an absent reference. A result is announced
// (imageArrived) only while its cache is still the active one; the painter reads images only from
// the active cache's memory, so a late image of a replaced cache is painted nowhere, and a row
// whose reference changed finds no image for its new reference and shows the placeholder.
//
// Pixmaps: scaled to fill the square, cropped, clipped to a 4-px rounded rectangle, kept by
// (reference, side, device pixel ratio) for the active cache only, at most `pixmapLimit` of them
// (a few screens' worth); the cache remains the store. An image that arrives is made into
// pixmaps for the sides and ratios the loader has painted at, on a worker thread, before rows
// are told; an image that was already in memory is made into one as its row is painted. The
// placeholder (quaternary rounded square, "music.note" at 0.4 × side in the secondary colour,
// label "No artwork") is rendered once per side and ratio.
//
// Main thread.
#pragma once

#include "MusicBackendKit/ArtworkRef.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPixmap>
#include <QSet>

#include <functional>
#include <memory>
#include <optional>

class QPainter;

namespace MusicLibraryKit {
class ArtworkCache;
}

namespace Tavlen {

class AlbumArtView final : public QObject {
    Q_OBJECT

public:
    using ActiveCache = std::function<std::shared_ptr<MusicLibraryKit::ArtworkCache>()>;
    static constexpr int pixmapLimit = 240;
    static constexpr qreal cornerRadius = 4;

    // `activeCache` answers the active source's cache now (null without one).
    explicit AlbumArtView(ActiveCache activeCache, QObject* parent = nullptr);
    ~AlbumArtView() override;

    // A row showing `ref` came into view.
    void request(const std::optional<MusicBackendKit::ArtworkRef>& ref);
    // Paints the thumbnail of `ref` (or the placeholder) into the square `rect`.
    void paint(QPainter& painter, const QRect& rect, const std::optional<MusicBackendKit::ArtworkRef>& ref);
    // The pixmap for `ref` from the active cache's memory; null when there is none.
    QPixmap pixmap(const MusicBackendKit::ArtworkRef& ref, int side, qreal ratio);

    // The placeholder of a side, at a ratio (rendered once per loader).
    QPixmap placeholder(int side, qreal ratio);
    // `image` scaled to fill a square of `pixels`, cropped to it, its corners rounded to `radius`
    // pixels. Any thread.
    static QImage thumbnail(const QImage& image, int pixels, qreal radius);
    // The point size of the placeholder's music note for a side (16 for 40).
    static int placeholderSymbolSide(int side);
    static QString placeholderLabel();

    // Counters for tests and the benchmark.
    qint64 requestsMade() const { return requestsMade_; }
    int pixmapsHeld() const { return int(pixmaps_.size()); }

Q_SIGNALS:
    // An image for `ref` arrived in the active cache; rows showing it repaint.
    void imageArrived(const MusicBackendKit::ArtworkRef& ref);

private:
    struct Key {
        MusicBackendKit::ArtworkRef ref;
        int side = 0;
        int ratioPercent = 100;
        friend bool operator==(const Key&, const Key&) = default;
        friend size_t qHash(const Key& key, size_t seed = 0)
        {
            return qHashMulti(seed, key.ref, key.side, key.ratioPercent);
        }
    };

    // A side and a ratio (in percent) that rows were painted at.
    using Shape = std::pair<int, int>;
    struct Thumbnail {
        Shape shape;
        QImage image;
    };

    std::shared_ptr<MusicLibraryKit::ArtworkCache> current();
    bool isActive(const MusicLibraryKit::ArtworkCache* cache);
    QList<Shape> shapesPainted() const { return shapes_.values(); }
    void inFlightDone(const MusicLibraryKit::ArtworkCache* cache, const MusicBackendKit::ArtworkRef& ref,
                      bool hasImage, const QList<Thumbnail>& thumbnails);
    void hold(const Key& key, const QPixmap& pixmap);

    ActiveCache activeCache_;
    // The cache the bookkeeping below belongs to; compared by identity, held weakly.
    std::weak_ptr<MusicLibraryKit::ArtworkCache> cache_;
    const MusicLibraryKit::ArtworkCache* cacheIdentity_ = nullptr;
    QSet<MusicBackendKit::ArtworkRef> inFlight_;
    QHash<Key, std::pair<QPixmap, qint64>> pixmaps_; // pixmap, last use
    QHash<Shape, QPixmap> placeholders_;
    QSet<Shape> shapes_;
    qint64 uses_ = 0;
    qint64 requestsMade_ = 0;

    friend class AlbumArtViewTask;
};

} // namespace Tavlen
