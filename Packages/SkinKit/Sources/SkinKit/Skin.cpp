/*
 * Resolves sprite names to a sheet and rectangle and copies sprite pixels out of the sheets.
 * resolve is the single lookup: digit names try their extended and then their plain sprite, and
 * other names try their own sheet and then a fallback sprite. image, frameImage and bandFrameImage
 * go through locate, which truncates the rectangle to whole pixels, and then crop, which copies
 * only the part inside the sheet.
 */
#include "SkinKit/Skin.h"

#include "SkinKit/Sprites/DigitPairs.h"
#include "SkinKit/Sprites/SkinSprites.h"

#include <algorithm>

namespace SkinKit {

namespace {

// The part of (x, y, width, height) inside the image, copied; null when none is.
QImage crop(const QImage& sheet, std::int64_t x, std::int64_t y, std::int64_t width, std::int64_t height)
{
    // 64-bit edges keep x + width from overflowing, and the clamped edges fit the sheet, so the
    // int casts are exact. For example, x = -3 and width 10 on a 5-wide sheet give a copy 5 px
    // wide.
    const std::int64_t left = std::max<std::int64_t>(x, 0);
    const std::int64_t top = std::max<std::int64_t>(y, 0);
    const std::int64_t right = std::min<std::int64_t>(x + width, sheet.width());
    const std::int64_t bottom = std::min<std::int64_t>(y + height, sheet.height());
    if (right <= left || bottom <= top)
        return QImage();
    return sheet.copy(int(left), int(top), int(right - left), int(bottom - top));
}

struct IntRect {
    std::int64_t x, y, width, height;
};

// A resolved sprite: its sheet's image and its rectangle in whole pixels.
struct Located {
    QImage sheet;
    IntRect rect;
};

std::optional<Located> locate(const Skin& skin, const QString& spriteName)
{
    const auto resolved = skin.resolve(spriteName);
    if (!resolved)
        return std::nullopt;
    const QRectF& rect = resolved->rect;
    // A missing sheet gives a null image. Its width is 0, so crop's right edge is never beyond its
    // left edge and the result is null.
    return Located{skin.sheets().value(resolved->sheet),
                   IntRect{std::int64_t(rect.x()), std::int64_t(rect.y()), std::int64_t(rect.width()),
                           std::int64_t(rect.height())}};
}

} // namespace

Skin::Skin(QHash<QString, QImage> sheets, QList<RGBColor> visColors, SkinRegion region,
           PlaylistStyle playlistStyle, QStringList warnings, QStringList fallbacks,
           SkinCursors cursors, QSet<QString> generatedSheets)
    : sheets_(std::move(sheets))
    , visColors_(std::move(visColors))
    , region_(std::move(region))
    , playlistStyle_(std::move(playlistStyle))
    , warnings_(std::move(warnings))
    , fallbacks_(std::move(fallbacks))
    , cursors_(std::move(cursors))
    , generatedSheets_(std::move(generatedSheets))
{
}

bool Skin::spriteFits(const QString& spriteName) const
{
    const std::optional<Resolved> resolved = resolve(spriteName);
    if (!resolved)
        return false;
    const QImage sheet = sheets_.value(resolved->sheet);
    // A missing sheet has empty bounds, so the containment test fails.
    return QRectF(QPointF(0, 0), QSizeF(sheet.size())).contains(resolved->rect);
}

std::optional<Skin::Resolved> Skin::resolve(const QString& spriteName) const
{
    const auto& byName = SkinSprites::byName();
    const auto pair = digitPairs().constFind(spriteName);
    if (pair != digitPairs().cend()) {
        // The extended form is tried first, so NUMS_EX wins whenever that sheet is loaded. Digit
        // names never reach the general fallback table.
        for (const QString& candidate : {pair->ext, pair->plain}) {
            const auto location = byName.constFind(candidate);
            if (location != byName.cend() && sheets_.contains(location->sheet))
                return Resolved{location->sheet, location->sprite.rect()};
        }
        return std::nullopt;
    }

    const auto location = byName.constFind(spriteName);
    if (location == byName.cend())
        return std::nullopt;
    if (sheets_.contains(location->sheet))
        return Resolved{location->sheet, location->sprite.rect()};

    // This fallback is used only when the sprite's own sheet is absent. It takes the substitute's
    // position, with each side capped at the smaller sprite's. For example, own 9 x 13 and
    // substitute 5 x 13 give 5 x 13.
    const auto fallback = SkinSprites::fallbacks().constFind(spriteName);
    if (fallback == SkinSprites::fallbacks().cend())
        return std::nullopt;
    const auto substitute = byName.constFind(*fallback);
    if (substitute == byName.cend() || !sheets_.contains(substitute->sheet))
        return std::nullopt;
    const Sprite& own = location->sprite;
    const Sprite& other = substitute->sprite;
    return Resolved{substitute->sheet,
                    QRectF(double(other.x), double(other.y), double(std::min(own.width, other.width)),
                           double(std::min(own.height, other.height)))};
}

QImage Skin::image(const QString& spriteName) const
{
    const auto located = locate(*this, spriteName);
    if (!located)
        return QImage();
    const IntRect& rect = located->rect;
    return crop(located->sheet, rect.x, rect.y, rect.width, rect.height);
}

QImage Skin::frameImage(const QString& spriteName, std::int64_t frame) const
{
    if (frame < 0)
        return QImage();
    const auto located = locate(*this, spriteName);
    if (!located)
        return QImage();
    const QImage& sheet = located->sheet;
    const IntRect& rect = located->rect;
    // A frame is whole inside the sprite when 15 × frame + 13 ≤ height; testing the frame
    // number first keeps 15 × frame from overflowing.
    if (rect.height < 13 || frame > (rect.height - 13) / 15)
        return QImage();
    // For example, height 43 gives (43 - 13) / 15 = 2, so frames 0 to 2 pass and frame 2 starts 30
    // px down, ending at 43.
    const std::int64_t y = rect.y + 15 * frame;
    // The sprite may reach past the sheet, so the frame's bottom is also checked against the
    // sheet.
    if (y + 13 > sheet.height())
        return QImage();
    return crop(sheet, rect.x, y, rect.width, 13);
}

QImage Skin::bandFrameImage(const QString& spriteName, std::int64_t bandFrame) const
{
    if (bandFrame < 0 || bandFrame > 27)
        return QImage();
    const auto located = locate(*this, spriteName);
    if (!located)
        return QImage();
    const QImage& sheet = located->sheet;
    const IntRect& rect = located->rect;
    // Cell 16, for example, is column 2 of the second row, at x + 30 and y + 65.
    const std::int64_t column = bandFrame < 14 ? bandFrame : bandFrame - 14;
    const std::int64_t x = rect.x + 15 * column;
    const std::int64_t y = rect.y + (bandFrame < 14 ? 0 : 65);
    if (x + 14 > sheet.width() || y + 63 > sheet.height())
        return QImage();
    return crop(sheet, x, y, 14, 63);
}

bool Skin::usesNumsEx() const
{
    return sheets_.contains(QStringLiteral("NUMS_EX"));
}

} // namespace SkinKit
