// Draws the twelve substitute sheets once per process into a function-local static cache (one
// thread draws, the others wait). Boxes, edges and digit segments are integer fillRect calls with
// antialiasing off; the TEXT sheet draws one upper-cased glyph per cell in DejaVu Sans Mono at
// 7 px without antialiasing, clipped to the cell, baseline one pixel above the cell's bottom.
#include "SkinKit/Sprites/GeneratedBaseSkin.h"

#include "SkinKit/OffscreenDrawing.h"
#include "SkinKit/Sprites/SkinSprites.h"

#include <QFont>
#include <QHash>
#include <QPainter>
#include <algorithm>
#include <optional>

namespace SkinKit {

namespace {

const QColor black(0, 0, 0);
const QColor green(0, 230, 0);
const QColor sheetBackground(40, 40, 48);
const QColor raisedFill(150, 150, 160);
const QColor pressedFill(120, 120, 130);
const QColor backgroundFill(60, 60, 70);
const QColor lightEdge(220, 220, 230);
const QColor darkEdge(70, 70, 80);

QRect rectOf(const Sprite& sprite)
{
    return QRect(int(sprite.x), int(sprite.y), int(sprite.width), int(sprite.height));
}

// The seven segments of a 9 × 13 digit cell, a to g.
const QRect segments[7] = {
    {1, 0, 7, 1}, {7, 1, 1, 5}, {7, 7, 1, 5}, {1, 12, 7, 1}, {1, 7, 1, 5}, {1, 1, 1, 5}, {1, 6, 7, 1},
};
// The lit segments of each digit as letters indexing segments; 1 is "bc", the two right-hand
// verticals at x 7.
const char* const digitSegments[10] = {
    "abcdef", "bc", "abged", "abgcd", "fgbc", "afgcd", "afgedc", "abc", "abcdefg", "abcdfg",
};

void drawNumbers(QPainter& painter, const QSize& size)
{
    // Black over the whole sheet first; each DIGIT_n sprite then gets its segments offset to that
    // sprite's origin, and a digit absent from the table is skipped.
    painter.fillRect(QRect(QPoint(0, 0), size), black);
    for (int digit = 0; digit < 10; ++digit) {
        const auto it = SkinSprites::byName().constFind(QStringLiteral("DIGIT_%1").arg(digit));
        if (it == SkinSprites::byName().cend())
            continue;
        // The letter minus 'a' maps a to g onto segments indices 0 to 6.
        for (const char* letter = digitSegments[digit]; *letter; ++letter)
            painter.fillRect(segments[*letter - 'a'].translated(int(it->sprite.x), int(it->sprite.y)),
                             green);
    }
}

// The character a TEXT sprite shows: the scalar after "CHARACTER_", other than the space.
std::optional<char32_t> characterOf(const QString& name)
{
    static const QString prefix = QStringLiteral("CHARACTER_");
    if (!name.startsWith(prefix))
        return std::nullopt;
    bool ok = false;
    const uint code = QStringView(name).sliced(prefix.size()).toUInt(&ok, 10);
    // Refuses a non-decimal suffix, scalars past U+10FFFF, surrogates and 32, so the space cell
    // stays plain black; "CHARACTER_65" gives 'A'.
    if (!ok || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF) || code == 32)
        return std::nullopt;
    return char32_t(code);
}

void drawText(QPainter& painter, const QSize& size)
{
    painter.fillRect(QRect(QPoint(0, 0), size), black);
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setPixelSize(7);
    font.setStyleStrategy(QFont::NoAntialias);
    painter.setFont(font);
    painter.setPen(green);
    for (const Sprite& sprite : SkinSprites::sheets().value(QStringLiteral("TEXT"))) {
        const auto character = characterOf(sprite.name);
        if (!character)
            continue;
        // Upper-casing means a lower-case sprite such as CHARACTER_97 shows "A".
        const QString glyph = QString::fromUcs4(&*character, 1).toUpper();
        painter.save();
        // save and restore limit the clip to this one cell, so a glyph wider than 5 px cannot
        // spill into its neighbour.
        painter.setClipRect(rectOf(sprite));
        // The baseline sits one pixel above the cell's bottom: a sprite 6 high at y 0 draws at y
        // 5.
        painter.drawText(QPointF(double(sprite.x), double(sprite.y + sprite.height - 1)), glyph);
        painter.restore();
    }
}

void bevel(QPainter& painter, const Sprite& sprite)
{
    const QString& name = sprite.name;
    // Matched by substring, so any name containing one of these words counts as pressed;
    // BACKGROUND wins over them when choosing the fill.
    const bool pressed = name.contains(QLatin1String("ACTIVE")) || name.contains(QLatin1String("SELECTED"))
        || name.contains(QLatin1String("DEPRESSED")) || name.contains(QLatin1String("PRESSED"));
    const bool background = name.contains(QLatin1String("BACKGROUND"));
    const QRect rect = rectOf(sprite);
    painter.fillRect(rect, background ? backgroundFill : pressed ? pressedFill : raisedFill);
    // Below 3 pixels a side the edges would cover the whole sprite, so it keeps the plain fill.
    if (sprite.width < 3 || sprite.height < 3)
        return;
    // Raised and background boxes are light top and left and dark bottom and right; pressed ones
    // swap the two. The bottom and right edges are drawn last, so they win at the two shared
    // corners.
    const bool lit = background || !pressed;
    const QColor first = lit ? lightEdge : darkEdge;
    const QColor second = lit ? darkEdge : lightEdge;
    painter.fillRect(QRect(rect.x(), rect.y(), rect.width(), 1), first);
    painter.fillRect(QRect(rect.x(), rect.y(), 1, rect.height()), first);
    painter.fillRect(QRect(rect.x(), rect.bottom(), rect.width(), 1), second);
    painter.fillRect(QRect(rect.right(), rect.y(), 1, rect.height()), second);
}

void drawBoxes(QPainter& painter, const QSize& size, QList<Sprite> sprites)
{
    painter.fillRect(QRect(QPoint(0, 0), size), sheetBackground);
    // Larger areas first, so smaller sprites overlapping them are drawn on top; equal areas go by
    // name and the sort is stable, so every run paints the same picture.
    std::stable_sort(sprites.begin(), sprites.end(), [](const Sprite& a, const Sprite& b) {
        const std::int64_t areaA = a.width * a.height;
        const std::int64_t areaB = b.width * b.height;
        if (areaA != areaB)
            return areaA > areaB;
        return a.name < b.name;
    });
    for (const Sprite& sprite : sprites)
        bevel(painter, sprite);
}

QImage draw(const QString& sheet)
{
    const auto it = SkinSprites::sheets().constFind(sheet);
    if (it == SkinSprites::sheets().cend())
        return QImage();
    const QSize size = GeneratedBaseSkin::size(sheet);
    // NUMBERS gets segment digits, TEXT gets glyphs, and every other sheet gets a bevelled box at
    // each sprite rectangle.
    return drawOffscreen(size, [&](QPainter& painter) {
        if (sheet == QLatin1String("NUMBERS"))
            drawNumbers(painter, size);
        else if (sheet == QLatin1String("TEXT"))
            drawText(painter, size);
        else
            drawBoxes(painter, size, *it);
    });
}

const QHash<QString, QImage>& cache()
{
    // All generatable sheets are drawn on the first call; a drawing that comes out null is left
    // out, so image() later returns null for it. The static's initialisation makes other threads
    // wait until it finishes.
    static const QHash<QString, QImage> images = [] {
        QHash<QString, QImage> result;
        for (const QString& sheet : GeneratedBaseSkin::sheetNames()) {
            QImage image = draw(sheet);
            if (!image.isNull())
                result.insert(sheet, std::move(image));
        }
        return result;
    }();
    return images;
}

} // namespace

const QStringList& GeneratedBaseSkin::sheetNames()
{
    static const QStringList names = [] {
        // These four are left out; the rest keep the sprite table's code-point order of sheet
        // names.
        const QStringList left = {QStringLiteral("BALANCE"), QStringLiteral("NUMS_EX"),
                                  QStringLiteral("EQ_EX"), QStringLiteral("GEN")};
        QStringList result;
        for (const QString& sheet : SkinSprites::sheets().keys())
            if (!left.contains(sheet))
                result.append(sheet);
        return result;
    }();
    return names;
}

QSize GeneratedBaseSkin::size(const QString& sheet)
{
    std::int64_t width = 1;
    std::int64_t height = 1;
    const auto it = SkinSprites::sheets().constFind(sheet);
    // An unknown or empty sheet stays at 1×1; otherwise sprites reaching x 275 and y 116 give
    // 275×116.
    if (it != SkinSprites::sheets().cend() && !it->isEmpty()) {
        width = 0;
        height = 0;
        for (const Sprite& sprite : *it) {
            width = std::max(width, sprite.x + sprite.width);
            height = std::max(height, sprite.y + sprite.height);
        }
    }
    return QSize(int(width), int(height));
}

QImage GeneratedBaseSkin::image(const QString& sheet)
{
    // A sheet outside the generated set returns null without drawing the cache.
    if (!sheetNames().contains(sheet))
        return QImage();
    return cache().value(sheet);
}

} // namespace SkinKit
