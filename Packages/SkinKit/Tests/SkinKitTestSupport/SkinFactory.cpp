/*
 * Builds the members of a synthetic skin archive in memory. Each sheet has a SheetSpec (format,
 * size, optional caller image) that the constructor and the chained setters adjust. members()
 * turns every spec into a named BMP, PNG or junk member, then lays the extra members over them.
 * Sheet pixels come from drawSheet, and expectedColor repeats its last-sprite-wins rule without
 * drawing. zipBytes, writeWsz and archive all start from members(), so each call re-renders the
 * sheets from the current specs.
 */
#include "SkinKitTestSupport/SkinFactory.h"

#include "SkinKit/Sprites/GeneratedBaseSkin.h"
#include "SkinKit/Sprites/SkinSprites.h"
#include "SkinKitTestSupport/BmpBuilder.h"
#include "SkinKitTestSupport/ByteWriting.h"
#include "SkinKitTestSupport/ZipBuilder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <stdexcept>

namespace SkinKitTestSupport {

using SkinKit::SkinSprites;
using SkinKit::Sprite;

namespace {

// Numbers every sprite across all sheets in the order sheets() yields them, so a sprite's index,
// and therefore its colour, depends on that order; a name met twice keeps its later index because
// insert replaces.
QHash<QString, int> spriteIndexes()
{
    QHash<QString, int> result;
    int index = 0;
    for (const QList<Sprite>& sprites : SkinSprites::sheets())
        for (const Sprite& sprite : sprites)
            result.insert(sprite.name, index++);
    return result;
}

// Paints sprites in table order over the background, so a later rectangle overwrites an earlier
// one where they overlap; parts past the image are clipped by QPainter, which is how sheetSize
// gives a cropped sheet.
QImage drawSheet(const QString& sheet, QSize size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(SkinFactory::backgroundColor());
    QPainter painter(&image);
    for (const Sprite& sprite : SkinSprites::sheets().value(sheet))
        painter.fillRect(QRect(int(sprite.x), int(sprite.y), int(sprite.width), int(sprite.height)),
                         QColor::fromRgb(SkinFactory::spriteColor(sprite.name)));
    return image;
}


} // namespace

SkinFactory::SkinFactory()
{
    for (const QString& sheet : SkinSprites::sheets().keys())
        sheets_.insert(sheet, SheetSpec{Format::bmp, SkinKit::GeneratedBaseSkin::size(sheet), QImage()});
}

SkinFactory SkinFactory::withoutSheets()
{
    SkinFactory factory;
    // The specs stay in the map with their sizes, so a later sheet(name, format) only has to
    // switch the format back on.
    for (SheetSpec& spec : factory.sheets_)
        spec.format = Format::absent;
    return factory;
}

SkinFactory& SkinFactory::sheet(const QString& sheet, Format format)
{
    // operator[] inserts a default spec (bmp, invalid size) for a name not yet in the map, hence
    // the size check next.
    sheets_[sheet].format = format;
    if (!sheets_[sheet].size.isValid())
        sheets_[sheet].size = SkinKit::GeneratedBaseSkin::size(sheet);
    return *this;
}

SkinFactory& SkinFactory::sheetSize(const QString& sheet, QSize size)
{
    // Only the size changes; a name not yet known gets a default spec whose format is bmp, so that
    // sheet will be written.
    sheets_[sheet].size = size;
    return *this;
}

SkinFactory& SkinFactory::sheetImage(const QString& sheet, const QImage& image, Format format)
{
    // Replaces the whole spec; the ARGB32 copy is what image() and expectedColor then return
    // pixels from.
    sheets_[sheet] = SheetSpec{format, image.size(), image.convertToFormat(QImage::Format_ARGB32)};
    return *this;
}

SkinFactory& SkinFactory::member(const QString& path, const QByteArray& bytes)
{
    // members() inserts these after the sheets, so a path equal to a lower-cased sheet member such
    // as main.bmp replaces it.
    extraMembers_.insert(path, bytes);
    return *this;
}

QRgb SkinFactory::backgroundColor()
{
    return qRgb(255, 0, 255);
}

QRgb SkinFactory::spriteColor(const QString& spriteName)
{
    static const QHash<QString, int> indexes = spriteIndexes();
    const auto it = indexes.constFind(spriteName);
    if (it == indexes.cend())
        return 0;
    // Example: index 17 gives red 8 + 1 × 16 = 24, green 8 + 1 × 16 = 24 and blue 100; index 256
    // gives red 8, green 8 and blue 200.
    const int index = *it;
    // 281 sprites: 16 × 16 × 2 distinct triples, green never 0, so never the magenta background.
    return qRgb(8 + (index & 0x0F) * 16, 8 + ((index >> 4) & 0x0F) * 16, 100 + (index >> 8) * 100);
}

QImage SkinFactory::image(const QString& sheet) const
{
    // value() yields a default spec for an unknown sheet, with a null image and an invalid size,
    // so it is drawn at its GeneratedBaseSkin size. The format is not consulted, so an absent
    // sheet still has an image here.
    const SheetSpec spec = sheets_.value(sheet);
    if (!spec.image.isNull())
        return spec.image;
    return drawSheet(sheet, spec.size.isValid() ? spec.size : SkinKit::GeneratedBaseSkin::size(sheet));
}

QRgb SkinFactory::expectedColor(const QString& sheet, QPoint pixel) const
{
    const SheetSpec spec = sheets_.value(sheet);
    if (!spec.image.isNull())
        return spec.image.pixel(pixel);
    QRgb color = backgroundColor();
    for (const Sprite& sprite : SkinSprites::sheets().value(sheet))
        if (QRect(int(sprite.x), int(sprite.y), int(sprite.width), int(sprite.height)).contains(pixel))
            color = spriteColor(sprite.name);
    return color;
}

QByteArray SkinFactory::visColorText(int count)
{
    QByteArray text;
    // Example: count 2 gives "0,10,20 // colour 0" and "1,11,21 // colour 1", each ended by CRLF;
    // a count of 0 or less gives empty text.
    for (int i = 0; i < count; ++i)
        text += QByteArray::number(i) + ',' + QByteArray::number(10 + i) + ','
            + QByteArray::number(20 + i) + " // colour " + QByteArray::number(i) + "\r\n";
    return text;
}

QByteArray SkinFactory::cleanPlEditText()
{
    return "[Text]\r\n"
           "Normal=#00FF00\r\n"
           "Current=#FFFFFF\r\n"
           "NormalBG=#000000\r\n"
           "SelectedBG=#0000FF\r\n"
           "MbBG=#000000\r\n"
           "MbFG=#00FF00\r\n"
           "Font=Arial\r\n";
}

QHash<QString, QByteArray> SkinFactory::members() const
{
    QHash<QString, QByteArray> result;
    for (auto it = sheets_.cbegin(); it != sheets_.cend(); ++it) {
        const QString base = it.key().toLower();
        switch (it->format) {
        case Format::bmp:
            result.insert(base + QStringLiteral(".bmp"), BmpBuilder::fromImage(image(it.key())));
            break;
        case Format::png:
            result.insert(base + QStringLiteral(".png"), pngBytes(image(it.key())));
            break;
        case Format::undecodable:
            // Kept under the .bmp name a real sheet would have, with text bytes in place of an
            // image.
            result.insert(base + QStringLiteral(".bmp"), QByteArray("this is not an image"));
            break;
        case Format::absent:
            break;
        }
    }
    for (auto it = extraMembers_.cbegin(); it != extraMembers_.cend(); ++it)
        result.insert(it.key(), it.value());
    return result;
}

QByteArray SkinFactory::zipBytes() const
{
    // QHash iteration order is unspecified, so names are sorted to give the same member order on
    // every run.
    const QHash<QString, QByteArray> all = members();
    QStringList names = all.keys();
    names.sort();
    ZipBuilder zip;
    for (const QString& name : names)
        zip.add(name, all.value(name), ZipBuilder::Method::deflated);
    return zip.bytes();
}

QString SkinFactory::writeWsz(const QString& folder, const QString& fileName) const
{
    const QString path = QDir(folder).filePath(fileName);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(zipBytes()) < 0)
        throw std::runtime_error("cannot write the skin file");
    return path;
}

SkinKit::SkinArchive SkinFactory::archive() const
{
    return SkinKit::SkinArchive(members());
}

} // namespace SkinKitTestSupport
