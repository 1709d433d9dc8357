/*
 * Draws album artwork for list rows from the ArtworkCache the active-cache function returns.
 * request starts at most one fetch per reference, and the fetch task reports back through
 * inFlightDone, which emits imageArrived. paint then draws a rounded, cropped pixmap or a drawn
 * placeholder. Pixmaps are kept per reference, side and device-pixel ratio with a use stamp, so
 * the older half can be dropped at the limit. Every entry point goes through current(), which
 * clears in-flight fetches and pixmaps whenever the active cache changes.
 */
#include "Browser/AlbumArtView.h"

#include "Browser/LibraryStyle.h"
#include "Browser/SymbolIcon.h"
#include "MusicLibraryKit/ArtworkCache.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace Tavlen {

using MusicBackendKit::ArtworkRef;
using MusicLibraryKit::ArtworkCache;

class AlbumArtViewTask {
public:
    // Holds the cache it asks until the answer; tells the view only while it lives.
    static QCoro::Task<void> run(QPointer<AlbumArtView> view, std::shared_ptr<ArtworkCache> cache, ArtworkRef ref)
    {
        // The task is taken before the await; the QPointer check afterwards drops answers that
        // arrive for a destroyed view.
        auto loading = cache->image(ref);
        const auto artwork = co_await std::move(loading);
        if (!view)
            co_return;
        // A missing or null image still clears the in-flight entry, but no imageArrived follows.
        view->inFlightDone(cache.get(), ref, artwork.has_value() && !artwork->image.isNull());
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
    // The expired check catches a new cache created at a freed old cache's address, which the
    // identity test alone would miss.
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
    // A reference already being fetched is not asked for again.
    if (!cache || inFlight_.contains(*ref))
        return;
    // Images the cache already holds need no fetch; pixmap draws them straight from the cache.
    if (cache->cached(*ref))
        return;
    inFlight_.insert(*ref);
    ++requestsMade_;
    AlbumArtViewTask::run(QPointer<AlbumArtView>(this), cache, *ref);
}

void AlbumArtView::inFlightDone(const ArtworkCache* cache, const ArtworkRef& ref, bool hasImage)
{
    // Compared with the cache active now, not the one last painted from: a source switch since the
    // request (with nothing painted meanwhile) must still drop the answer.
    if (cache != current().get())
        return;
    inFlight_.remove(ref);
    if (hasImage)
        Q_EMIT imageArrived(ref);
}

QPixmap AlbumArtView::pixmap(const ArtworkRef& ref, int side, qreal ratio)
{
    const std::shared_ptr<ArtworkCache> cache = current();
    if (!cache || side <= 0)
        return {};
    // The ratio is kept in hundredths so nearby floating values share a key: 1.5 gives 150, 2.0
    // gives 200.
    const Key key{ref, side, int(std::lround(ratio * 100))};
    auto found = pixmaps_.find(key);
    if (found != pixmaps_.end()) {
        // The fresh stamp marks this pixmap as recently drawn for the eviction below.
        found->second = ++uses_;
        return found->first;
    }
    const auto artwork = cache->cached(ref);
    if (!artwork || artwork->image.isNull())
        return {};
    // Physical side of the backing pixmap, at least 1: side 40 at ratio 1.5 gives 60 pixels.
    const int pixels = std::max(1, int(std::lround(side * ratio)));
    // Scaled to cover the square, then centred, so the long side is cropped: a 300×200 image at 60
    // pixels becomes 90×60 and is drawn at x = −15.
    const QImage scaled =
        artwork->image.scaled(pixels, pixels, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    QPixmap result(pixels, pixels);
    result.fill(Qt::transparent);
    {
        QPainter painter(&result);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(0, 0, pixels, pixels), cornerRadius * ratio, cornerRadius * ratio);
        painter.setClipPath(clip);
        painter.drawImage(QPoint((pixels - scaled.width()) / 2, (pixels - scaled.height()) / 2), scaled);
    }
    // Set after painting so the pixmap is laid out at `side` logical pixels.
    result.setDevicePixelRatio(ratio);
    if (pixmaps_.size() >= pixmapLimit) {
        // Drop the older half: rows far from view.
        QList<qint64> ages;
        ages.reserve(pixmaps_.size());
        for (const auto& held : std::as_const(pixmaps_))
            ages << held.second;
        // nth_element places the median stamp without a full sort. Entries below it are erased:
        // with stamps 1…10 the median is 6 and stamps 1…5 go.
        std::nth_element(ages.begin(), ages.begin() + ages.size() / 2, ages.end());
        const qint64 median = ages.at(ages.size() / 2);
        for (auto it = pixmaps_.begin(); it != pixmaps_.end();) {
            if (it.value().second < median)
                it = pixmaps_.erase(it);
            else
                ++it;
        }
    }
    // The new entry carries the newest stamp, so it survives the next eviction.
    pixmaps_.insert(key, {result, ++uses_});
    return result;
}

void AlbumArtView::paint(QPainter& painter, const QRect& rect, const std::optional<ArtworkRef>& ref)
{
    // Without a paint device the ratio falls back to 1.
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // A square of the shorter side, drawn at the rect's top-left corner.
    const int side = std::min(rect.width(), rect.height());
    QPixmap shown = ref ? pixmap(*ref, side, ratio) : QPixmap();
    // The pixmap is null without a reference, an active cache, a positive side or a cached image;
    // the placeholder fills those cases.
    if (shown.isNull())
        shown = placeholder(side, ratio);
    painter.drawPixmap(rect.topLeft(), shown);
}

int AlbumArtView::placeholderSymbolSide(int side)
{
    return int(std::lround(side * 0.4));
}

QString AlbumArtView::placeholderLabel()
{
    return QCoreApplication::translate("Tavlen::AlbumArtView", "No artwork");
}

QPixmap AlbumArtView::placeholder(int side, qreal ratio)
{
    // Keyed by side and ratio alone; current() does not clear these when the cache changes.
    const std::pair<int, int> key(side, int(std::lround(ratio * 100)));
    if (auto found = placeholders_.constFind(key); found != placeholders_.constEnd())
        return *found;
    const int pixels = std::max(1, int(std::lround(side * ratio)));
    QPixmap result(pixels, pixels);
    result.fill(Qt::transparent);
    {
        QPainter painter(&result);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(LibraryStyle::quaternary());
        painter.drawRoundedRect(QRectF(0, 0, pixels, pixels), cornerRadius * ratio, cornerRadius * ratio);
        // The symbol is 40% of the side, scaled to physical pixels: side 50 at ratio 2 gives 40.
        const int symbol = std::max(1, int(std::lround(placeholderSymbolSide(side) * ratio)));
        // Converted to premultiplied ARGB so the SourceIn fill keeps the symbol's alpha and
        // replaces only its colour.
        QImage note = SymbolIcon::icon(QStringLiteral("music.note")).pixmap(symbol, symbol).toImage()
                          .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // Tinted in the secondary colour.
        QPainter tint(&note);
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(note.rect(), LibraryStyle::secondary());
        // The tint painter is ended before the note image is drawn onto the result.
        tint.end();
        painter.drawImage(QPoint((pixels - note.width()) / 2, (pixels - note.height()) / 2), note);
    }
    result.setDevicePixelRatio(ratio);
    placeholders_.insert(key, result);
    return result;
}

} // namespace Tavlen
