// A complete synthetic classic skin built from the sprite table, for tests of everything that
// reads skins (parser, renderer, skin library, thumbnailer).
//
// Every sheet is sized like the generated base sheet (GeneratedBaseSkin::size) and filled with
// backgroundColor(), which no sprite uses; each sprite rectangle is filled with spriteColor(name),
// a unique opaque colour taken from the sprite's place in the table. Where sprites of a sheet
// overlap, the later row wins. expectedColor() answers the colour of any sheet pixel, so a test
// can check a crop or a render pixel by pixel.
//
//   SkinFactory skin;                                   // all 16 sheets as BMP, no text files
//   skin.sheet("MAIN", SkinFactory::Format::png)        // per sheet: bmp, png, undecodable, absent
//       .sheetSize("VOLUME", {68, 300})                 // a custom size
//       .member("viscolor.txt", SkinFactory::visColorText(24));
//   const QString path = skin.writeWsz(folder.path());  // or zipBytes(), or archive()
//
// SkinFactory::withoutSheets() starts from an archive without members.
#pragma once

#include "SkinKit/Archive/SkinArchive.h"

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QMap>
#include <QPoint>
#include <QRgb>
#include <QSize>
#include <QString>

namespace SkinKitTestSupport {

class SkinFactory {
public:
    enum class Format {
        bmp,         // <sheet>.bmp, 24 bits
        png,         // <sheet>.png
        undecodable, // <sheet>.bmp whose bytes are no image
        absent,      // no member
    };

    // All 16 sheets as BMP at their table sizes; no other members.
    SkinFactory();
    static SkinFactory withoutSheets();

    SkinFactory& sheet(const QString& sheet, Format format);
    // Draws the sheet at another size (sprites are clipped to it).
    SkinFactory& sheetSize(const QString& sheet, QSize size);
    // Uses the caller's image for the sheet; expectedColor() then answers its pixels.
    SkinFactory& sheetImage(const QString& sheet, const QImage& image, Format format = Format::bmp);
    // Any member under any path (folders allowed), written as given; replaces a sheet member of
    // the same path.
    SkinFactory& member(const QString& path, const QByteArray& bytes);

    static QRgb backgroundColor();
    // The unique opaque colour of a sprite of the table; 0 for an unknown name.
    static QRgb spriteColor(const QString& spriteName);
    // The colour of a sheet pixel as written (the last sprite of the sheet covering it, else the
    // background; the caller's image when one was given).
    QRgb expectedColor(const QString& sheet, QPoint pixel) const;
    // The sheet's image as written (ARGB32, opaque).
    QImage image(const QString& sheet) const;

    // A viscolor.txt of `count` distinct colour lines (colour i is (i, 10 + i, 20 + i)).
    static QByteArray visColorText(int count);
    // A pledit.txt with the five colours and a font, all valid.
    static QByteArray cleanPlEditText();

    // Member path → bytes.
    QHash<QString, QByteArray> members() const;
    QByteArray zipBytes() const;
    // Writes the ZIP into the folder and returns its path.
    QString writeWsz(const QString& folder, const QString& fileName = QStringLiteral("skin.wsz")) const;
    // The archive as SkinArchive(files) would hold it (no limits).
    SkinKit::SkinArchive archive() const;

private:
    struct SheetSpec {
        Format format = Format::bmp;
        QSize size;
        QImage image;
    };

    QMap<QString, SheetSpec> sheets_;
    QMap<QString, QByteArray> extraMembers_;
};

} // namespace SkinKitTestSupport
