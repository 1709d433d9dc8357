/*
 * Serves rounded artwork pixmaps for library rows from the active source's artwork cache, keyed by
 * artwork, side and pixel ratio. paint draws a held or newly made pixmap, or a placeholder, and
 * records every shape it paints. request starts a background load for a ref not yet cached. When
 * the image arrives, thumbnails for all recorded shapes are made on a worker and held, and
 * imageArrived tells the rows to repaint. current() detects a source switch and drops everything
 * from the previous cache, and hold keeps the pixmap store bounded by evicting the less recently
 * used half.
 */
#include "AlbumArtView.h"

#include "Widgets/LibraryStyle.h"
#include "Widgets/SymbolIcon.h"
#include "MusicLibraryKit/ArtworkCache.h"
#include "Support/CancelledError.h"
#include "Support/ThreadHop.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace Tavlen {

using MusicBackendKit::ArtworkRef;
using MusicLibraryKit::ArtworkCache;

namespace {

// Device pixels of a side of `side` points.
int albumArtPixels(int side, qreal ratio)
{
    // Rounded and at least 1. For example, side 40 at ratio 1.5 gives 60, and side 0 still gives
    // 1.
    return std::max(1, int(std::lround(side * ratio)));
}

int albumArtRatioPercent(qreal ratio)
{
    // Keys use whole percent, so ratio 1.25 becomes 125, and ratios less than half a percent apart
    // share entries.
    return int(std::lround(ratio * 100));
}

} // namespace

class AlbumArtViewTask {
public:
    // Holds the cache it asks until the answer; tells the view only while it lives.
    static QCoro::Task<void> run(QPointer<AlbumArtView> view, std::shared_ptr<ArtworkCache> cache, ArtworkRef ref)
    {
        // The cache is a coroutine parameter, so it stays alive until the answer even after a
        // source switch.
        auto loading = cache->image(ref);
        const auto artwork = co_await std::move(loading);
        if (!view)
            co_return;
        const bool hasImage = artwork.has_value() && !artwork->image.isNull();
        QList<AlbumArtView::Thumbnail> thumbnails;
        // No thumbnails are made when the image is empty or when the view has switched to another
        // cache since the request.
        const QList<AlbumArtView::Shape> shapes =
            hasImage && view->isActive(cache.get()) ? view->shapesPainted() : QList<AlbumArtView::Shape>();
        if (!shapes.isEmpty()) {
            auto making = Support::runOnWorker([image = artwork->image, shapes] {
                QList<AlbumArtView::Thumbnail> made;
                for (const AlbumArtView::Shape& shape : shapes) {
                    // The shape's second value is the ratio in percent. For example, 200 gives
                    // 2.0, so a 40-point shape becomes an 80-pixel image with twice cornerRadius.
                    const qreal ratio = shape.second / 100.0;
                    made.append({shape, AlbumArtView::thumbnail(image, albumArtPixels(shape.first, ratio),
                                                                AlbumArtView::cornerRadius * ratio)});
                }
                return made;
            });
            try {
                thumbnails = co_await std::move(making);
            } catch (const Support::CancelledError&) {
                // Shutting down; the rows make their own if anyone still paints.
            }
            // The view may have been destroyed while the worker ran.
            if (!view)
                co_return;
        }
        // Called even with no thumbnails, so the ref leaves inFlight_ and rows repaint, building
        // their own pixmaps from the cache.
        view->inFlightDone(cache.get(), ref, hasImage, thumbnails);
    }
};

AlbumArtView::AlbumArtView(ActiveCache activeCache, QObject* parent)
    : QObject(parent), activeCache_(std::move(activeCache))
{
}

AlbumArtView::~AlbumArtView() = default;

std::shared_ptr<ArtworkCache> AlbumArtView::current()
{
    std::shared_ptr<ArtworkCache> cache = activeCache_ ? activeCache_() : nullptr;
    // The expired check catches a new cache created at the address of a dead one, which identity
    // alone would take for the same source.
    if (cache.get() != cacheIdentity_ || (cache && cache_.expired())) {
        // Another source: nothing of the old cache's is shown or awaited any more.
        cache_ = cache;
        cacheIdentity_ = cache.get();
        inFlight_.clear();
        pixmaps_.clear();
    }
    return cache;
}

void AlbumArtView::request(const std::optional<ArtworkRef>& ref)
{
    if (!ref)
        return;
    const std::shared_ptr<ArtworkCache> cache = current();
    // A ref that is already being awaited is not asked for twice.
    if (!cache || inFlight_.contains(*ref))
        return;
    // Cached artwork needs no load, because pixmap() builds from it directly on the next paint.
    if (cache->cached(*ref))
        return;
    inFlight_.insert(*ref);
    ++requestsMade_;
    AlbumArtViewTask::run(QPointer<AlbumArtView>(this), cache, *ref);
}

bool AlbumArtView::isActive(const ArtworkCache* cache)
{
    // Compared with the cache active now, not the one last painted from: a source switch since the
    // request (with nothing painted meanwhile) must still drop the answer.
    return cache == current().get();
}

void AlbumArtView::inFlightDone(const ArtworkCache* cache, const ArtworkRef& ref, bool hasImage,
                                const QList<Thumbnail>& thumbnails)
{
    // An answer for a previous source is dropped; the switch already cleared its ref from
    // inFlight_.
    if (!isActive(cache))
        return;
    inFlight_.remove(ref);
    // Without an image nothing is held and no signal goes out, so rows keep their placeholder.
    if (!hasImage)
        return;
    for (const Thumbnail& made : thumbnails) {
        QPixmap pixmap = QPixmap::fromImage(made.image);
        pixmap.setDevicePixelRatio(made.shape.second / 100.0);
        hold(Key{ref, made.shape.first, made.shape.second}, pixmap);
    }
    Q_EMIT imageArrived(ref);
}

QImage AlbumArtView::thumbnail(const QImage& image, int pixels, qreal radius)
{
    // Scaled to cover the square, then the middle is cut out. For example, a 300 × 200 image at 80
    // pixels scales to 120 × 80 and is cut from x 20.
    const QImage scaled = image.scaled(pixels, pixels, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    QImage result = scaled.copy((scaled.width() - pixels) / 2, (scaled.height() - pixels) / 2, pixels, pixels)
                        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Rounded by multiplying with a mask: far cheaper than drawing through a rounded clip.
    QImage mask(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    QPainter painter(&mask);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawRoundedRect(QRectF(0, 0, pixels, pixels), radius, radius);
    painter.end();
    painter.begin(&result);
    // DestinationIn keeps the image only where the mask is opaque, so the corners outside the
    // rounded rectangle become transparent.
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    painter.drawImage(0, 0, mask);
    painter.end();
    return result;
}

QPixmap AlbumArtView::pixmap(const ArtworkRef& ref, int side, qreal ratio)
{
    const std::shared_ptr<ArtworkCache> cache = current();
    if (!cache || side <= 0)
        return {};
    const Key key{ref, side, albumArtRatioPercent(ratio)};
    auto found = pixmaps_.find(key);
    if (found != pixmaps_.end()) {
        // Each hit stamps a fresh use count, which hold reads as the entry's age when evicting.
        found->second = ++uses_;
        return found->first;
    }
    const auto artwork = cache->cached(ref);
    // When the artwork is not cached yet or is empty, the caller shows the placeholder; request is
    // what starts the load.
    if (!artwork || artwork->image.isNull())
        return {};
    const int pixels = albumArtPixels(side, ratio);
    QPixmap result = QPixmap::fromImage(thumbnail(artwork->image, pixels, cornerRadius * ratio));
    result.setDevicePixelRatio(ratio);
    hold(key, result);
    return result;
}

void AlbumArtView::hold(const Key& key, const QPixmap& pixmap)
{
    // Once the limit is reached, entries used less recently than the median are erased. For
    // example, ages 1, 2, 3 and 4 give median 3, which erases the entries stamped 1 and 2.
    if (pixmaps_.size() >= pixmapLimit) {
        // Drop the older half: rows far from view.
        QList<qint64> ages;
        ages.reserve(pixmaps_.size());
        for (const auto& held : std::as_const(pixmaps_))
            ages << held.second;
        std::nth_element(ages.begin(), ages.begin() + ages.size() / 2, ages.end());
        const qint64 median = ages.at(ages.size() / 2);
        for (auto it = pixmaps_.begin(); it != pixmaps_.end();) {
            if (it.value().second < median)
                it = pixmaps_.erase(it);
            else
                ++it;
        }
    }
    pixmaps_.insert(key, {pixmap, ++uses_});
}

void AlbumArtView::paint(QPainter& painter, const QRect& rect, const std::optional<ArtworkRef>& ref)
{
    const qreal ratio = LibraryStyle::pixelRatio(painter);
    const int side = std::min(rect.width(), rect.height());
    // Recorded even for rows without a ref or a cached image, so later loads make thumbnails in
    // this shape before it is painted again.
    shapes_.insert(Shape(side, albumArtRatioPercent(ratio)));
    QPixmap shown = ref ? pixmap(*ref, side, ratio) : QPixmap();
    if (shown.isNull())
        shown = placeholder(side, ratio);
    painter.drawPixmap(rect.topLeft(), shown);
}

int AlbumArtView::placeholderSymbolSide(int side)
{
    // Forty percent of the side, rounded: a 40-point side gives 16.
    return int(std::lround(side * 0.4));
}

QString AlbumArtView::placeholderLabel()
{
    return QCoreApplication::translate("Tavlen::AlbumArtView", "No artwork");
}

QPixmap AlbumArtView::placeholder(int side, qreal ratio)
{
    const Shape key(side, albumArtRatioPercent(ratio));
    // A placeholder depends only on shape, so each is drawn once per shape and reused.
    if (auto found = placeholders_.constFind(key); found != placeholders_.constEnd())
        return *found;
    const int pixels = albumArtPixels(side, ratio);
    QPixmap result(pixels, pixels);
    result.fill(Qt::transparent);
    {
        QPainter painter(&result);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(LibraryStyle::quaternary());
        painter.drawRoundedRect(QRectF(0, 0, pixels, pixels), cornerRadius * ratio, cornerRadius * ratio);
        const int symbol = albumArtPixels(placeholderSymbolSide(side), ratio);
        QImage note = SymbolIcon::icon(QStringLiteral("music.note")).pixmap(symbol, symbol).toImage()
                          .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // Tinted in the secondary colour.
        QPainter tint(&note);
        // SourceIn keeps the symbol's alpha and replaces its colour.
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(note.rect(), LibraryStyle::secondary());
        tint.end();
        // Centred in the square, whatever size the symbol's pixmap came out.
        painter.drawImage(QPoint((pixels - note.width()) / 2, (pixels - note.height()) / 2), note);
    }
    result.setDevicePixelRatio(ratio);
    placeholders_.insert(key, result);
    return result;
}

} // namespace Tavlen
