// Sheets are walked in code-point order of their names (the sprite table's map order), so the
// warnings and fallbacks come out in the same order every time. A sheet is decoded by SkinImage
// (bitmaps by the engine's own decoder, PNG by Qt's plugins after the size probe), at most 4096 px
// a side and 2^23 px, and all sheets and cursor frames together within one PixelBudget.
#include "SkinKit/SkinParser.h"

#include "SkinKit/Cursors/SkinCursors.h"
#include "SkinKit/Parsers/PixelBudget.h"
#include "SkinKit/Parsers/PlaylistStyleParser.h"
#include "SkinKit/Parsers/RegionParser.h"
#include "SkinKit/Parsers/SkinImage.h"
#include "SkinKit/Parsers/VisColorParser.h"
#include "SkinKit/Skin.h"
#include "SkinKit/SkinError.h"
#include "SkinKit/Sprites/GeneratedBaseSkin.h"
#include "SkinKit/Sprites/SkinSprites.h"

namespace SkinKit {

namespace {

constexpr int maxSheetSide = 4096;
constexpr std::int64_t maxSheetPixels = 8388608;

std::int64_t pixelCount(QSize size)
{
    return std::int64_t(size.width()) * size.height();
}

bool fitsSheetCaps(QSize size)
{
    return size.width() >= 1 && size.height() >= 1 && size.width() <= maxSheetSide
        && size.height() <= maxSheetSide && pixelCount(size) <= maxSheetPixels;
}

// Sprites drawn with whatever part of them the sheet holds: the two working lamps overlap (x 36
// and 39, 9 wide) and only their left columns are ever shown, so the 42-pixel playpaus.bmp that
// classic skins carry cuts the second one without losing anything the window shows.
bool isDrawnClippedToSheet(const QString& spriteName)
{
    return spriteName == QLatin1String("MAIN_NOT_WORKING_INDICATOR")
        || spriteName == QLatin1String("MAIN_WORKING_INDICATOR");
}

// The width and height that hold every sprite of the sheet a window draws whole.
QSize spriteExtent(const QString& sheet)
{
    std::int64_t width = 0;
    std::int64_t height = 0;
    for (const Sprite& sprite : SkinSprites::sheets().value(sheet)) {
        if (isDrawnClippedToSheet(sprite.name))
            continue;
        width = std::max(width, sprite.x + sprite.width);
        height = std::max(height, sprite.y + sprite.height);
    }
    return QSize(int(width), int(height));
}

QString sizeText(QSize size)
{
    return QString::number(size.width()) + QChar(0x00D7) + QString::number(size.height());
}

// The warning of a sheet that cuts its sprites, naming the side or sides that fall short.
QString shortSheetWarning(const QString& member, QSize size, QSize needed)
{
    const bool narrow = size.width() < needed.width();
    const bool low = size.height() < needed.height();
    const QString width = QStringLiteral("a width of ") + QString::number(needed.width());
    const QString height = QStringLiteral("a height of ") + QString::number(needed.height());
    QString sides;
    QString need;
    if (narrow && low) {
        sides = QStringLiteral("too narrow and too short");
        need = width + QStringLiteral(" and ") + height;
    } else if (narrow) {
        sides = QStringLiteral("too narrow");
        need = width;
    } else {
        sides = QStringLiteral("too short");
        need = height;
    }
    return member + QStringLiteral(" is ") + sizeText(size) + QStringLiteral(", ") + sides
        + QStringLiteral(" for its sprites (they need ") + need + QStringLiteral(")");
}

QString overBudgetWarning(const QString& member)
{
    return member + QStringLiteral(" skipped: the skin's pixel budget is spent");
}

QString visColorFallback(int parsedCount)
{
    const QString range = parsedCount == 23 ? QStringLiteral("23")
                                            : QString::number(parsedCount) + QChar(0x2013) + QStringLiteral("23");
    return QStringLiteral("viscolor.txt has %1 of 24 colours; defaults for %2").arg(parsedCount).arg(range);
}

// The sheets of the equalizer, playlist and general windows, which the main window never draws.
bool isOtherWindowSheet(const QString& name)
{
    return name == QLatin1String("EQMAIN") || name == QLatin1String("EQ_EX")
        || name == QLatin1String("GEN") || name == QLatin1String("PLEDIT");
}

QStringList sheetsRead(SkinParser::Sheets sheets)
{
    QStringList names = SkinSprites::sheets().keys();
    if (sheets == SkinParser::Sheets::mainWindow)
        names.removeIf(isOtherWindowSheet);
    return names;
}

} // namespace

Skin SkinParser::parse(SkinArchive archive, Cursors cursorLoading, Sheets sheetsToRead)
{
    if (archive.files().contains(QStringLiteral("skin.xml")))
        throw SkinError::modernSkin();

    QHash<QString, QImage> sheets;
    QStringList warnings;
    QSet<QString> missing;
    QSet<QString> undecodable;
    PixelBudget budget;
    const QStringList sheetNames = sheetsRead(sheetsToRead);
    for (const QString& name : sheetNames) {
        // Taken out of the archive: once decoded, its bytes are freed (when the archive was
        // handed over) and the next sheet's image can reuse their memory.
        const std::optional<QByteArray> bytes =
            archive.take(name, {QStringLiteral("bmp"), QStringLiteral("png")});
        if (!bytes) {
            missing.insert(name);
            continue;
        }
        // Charged from the declared size before decoding; a size past the sheet caps is left to
        // the decoder, which refuses it, and a sheet whose header told nothing is charged what it
        // decoded to (at most one sheet's cap over the budget).
        SkinImage sheet(*bytes);
        const std::optional<QSize> declared = sheet.declaredSize();
        const bool charged = declared && fitsSheetCaps(*declared);
        if (charged && !budget.take(pixelCount(*declared))) {
            warnings.append(overBudgetWarning(name.toLower() + QStringLiteral(".bmp")));
            undecodable.insert(name);
            continue;
        }
        QImage image = sheet.decode(maxSheetSide, maxSheetPixels);
        if (!charged && !image.isNull())
            budget.take(pixelCount(image.size()));
        if (!image.isNull()) {
            // Drawn as it is; the sprites past its edges count as missing (Skin::spriteFits).
            const QSize needed = spriteExtent(name);
            if (image.width() < needed.width() || image.height() < needed.height())
                warnings.append(shortSheetWarning(name.toLower() + QStringLiteral(".bmp"), image.size(), needed));
            sheets.insert(name, std::move(image));
        } else {
            warnings.append(QStringLiteral("Undecodable ") + name.toLower() + QStringLiteral(".bmp"));
            undecodable.insert(name);
        }
    }
    if (sheets.isEmpty())
        throw SkinError::noBitmaps();

    QStringList fallbacks;
    QSet<QString> generatedSheets;
    for (const QString& name : GeneratedBaseSkin::sheetNames()) {
        if (sheets.contains(name) || !sheetNames.contains(name))
            continue;
        if (name == QLatin1String("NUMBERS") && sheets.contains(QStringLiteral("NUMS_EX")))
            continue;
        QImage image = GeneratedBaseSkin::image(name);
        if (image.isNull())
            continue;
        sheets.insert(name, std::move(image));
        generatedSheets.insert(name);
        fallbacks.append(name.toLower()
                         + (undecodable.contains(name) ? QStringLiteral(".bmp undecodable")
                                                       : QStringLiteral(".bmp missing"))
                         + QStringLiteral("; generated base"));
    }

    for (const QString& name : sheetNames)
        if (missing.contains(name) && !SkinSprites::optionalSheets().contains(name))
            warnings.append(QStringLiteral("Missing ") + name.toLower() + QStringLiteral(".bmp"));

    if (missing.contains(QStringLiteral("BALANCE")) && sheets.contains(QStringLiteral("VOLUME")))
        fallbacks.append(QStringLiteral("balance.bmp missing; balance slider uses volume.bmp"));
    const bool numbersMissing = missing.contains(QStringLiteral("NUMBERS"));
    const bool numsExMissing = missing.contains(QStringLiteral("NUMS_EX"));
    if (numbersMissing && numsExMissing)
        warnings.append(QStringLiteral("Missing numbers.bmp and nums_ex.bmp"));
    else if (numsExMissing)
        fallbacks.append(QStringLiteral("nums_ex.bmp missing; digits use numbers.bmp"));
    else if (numbersMissing)
        fallbacks.append(QStringLiteral("numbers.bmp missing; digits use nums_ex.bmp"));
    if (missing.contains(QStringLiteral("EQ_EX")))
        fallbacks.append(QStringLiteral("eq_ex.bmp missing; EQ maximize button uses eqmain.bmp"));
    if (missing.contains(QStringLiteral("GEN")))
        fallbacks.append(QStringLiteral("gen.bmp missing (not used in v1)"));

    QList<RGBColor> visColors;
    if (const auto bytes = archive.file(QStringLiteral("viscolor"), {QStringLiteral("txt")})) {
        const VisColorParser::Result parsed = VisColorParser::parseCounted(*bytes);
        visColors = parsed.colors;
        if (parsed.parsedCount <= 23)
            fallbacks.append(visColorFallback(parsed.parsedCount));
    } else {
        visColors = VisColorParser::defaults();
        fallbacks.append(QStringLiteral("viscolor.txt missing; Webamp defaults"));
    }

    const auto regionBytes = archive.file(QStringLiteral("region"), {QStringLiteral("txt")});
    SkinRegion region = SkinRegion::empty();
    if (regionBytes) {
        RegionParser::Result parsed = RegionParser::parseChecked(*regionBytes);
        region = std::move(parsed.region);
        warnings.append(parsed.warnings);
    }

    PlaylistStyle playlistStyle = PlaylistStyle::defaults();
    if (const auto bytes = archive.file(QStringLiteral("pledit"), {QStringLiteral("txt")})) {
        PlaylistStyleParser::Result parsed = PlaylistStyleParser::parse(*bytes);
        playlistStyle = parsed.style;
        fallbacks.append(parsed.fallbacks);
    } else {
        fallbacks.append(QStringLiteral("pledit.txt missing; Webamp default playlist colours"));
    }

    SkinCursors cursors;
    if (cursorLoading == Cursors::load) {
        cursors = SkinCursors::load(archive, budget);
        for (const QString& member : cursors.overBudget)
            warnings.append(overBudgetWarning(member));
    }
    return Skin(std::move(sheets), std::move(visColors), std::move(region), std::move(playlistStyle),
                std::move(warnings), std::move(fallbacks), std::move(cursors),
                std::move(generatedSheets));
}

Skin SkinParser::parse(const QString& path, const SkinArchive::Limits& limits)
{
    return parse(SkinArchive(path, onlyMembersRead(limits, Cursors::load)));
}

bool SkinParser::readsMember(const QString& key, Cursors cursorLoading, Sheets sheets)
{
    static const QSet<QString> skinMembers = [] {
        QSet<QString> keys{QStringLiteral("viscolor.txt"), QStringLiteral("region.txt"),
                           QStringLiteral("pledit.txt"), QStringLiteral("skin.xml")};
        for (const QString& sheet : SkinSprites::sheets().keys()) {
            keys.insert(sheet.toLower() + QStringLiteral(".bmp"));
            keys.insert(sheet.toLower() + QStringLiteral(".png"));
        }
        return keys;
    }();
    static const QSet<QString> cursorMembers = [] {
        QSet<QString> keys;
        for (const QString& name : SkinCursors::names())
            keys.insert(name.toLower() + QStringLiteral(".cur"));
        return keys;
    }();
    const bool isImage = key.endsWith(u".bmp") || key.endsWith(u".png");
    if (sheets == Sheets::mainWindow && isImage && isOtherWindowSheet(key.chopped(4).toUpper()))
        return false;
    return skinMembers.contains(key) || (cursorLoading == Cursors::load && cursorMembers.contains(key));
}

SkinArchive::Limits SkinParser::onlyMembersRead(const SkinArchive::Limits& limits, Cursors cursorLoading,
                                                Sheets sheets)
{
    return limits.only(
        [cursorLoading, sheets](const QString& key) { return readsMember(key, cursorLoading, sheets); });
}

} // namespace SkinKit
