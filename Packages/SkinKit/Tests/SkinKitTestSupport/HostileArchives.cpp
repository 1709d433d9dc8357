/*
 * Builds whole skin archives meant to make a reader do far more work than their size suggests.
 * Each builder combines `BmpBuilder`, `CursorBuilder` and `ZipBuilder` output under the member
 * names the engine looks for: the sheet keys of `SkinSprites` and the names of `SkinCursors`.
 * `Scale` chooses only counts and lengths, so `full` and `small` share each shape. `smallMain`
 * supplies a plain 24-bit main bitmap for the cases that need one. `all` gathers the six cases
 * with their file names.
 */
#include "SkinKitTestSupport/HostileArchives.h"

#include "SkinKit/Cursors/SkinCursors.h"
#include "SkinKit/Sprites/SkinSprites.h"
#include "SkinKitTestSupport/BmpBuilder.h"
#include "SkinKitTestSupport/CursorBuilder.h"
#include "SkinKitTestSupport/ZipBuilder.h"

#include <QImage>

namespace SkinKitTestSupport::HostileArchives {

namespace {

bool isFull(Scale scale)
{
    return scale == Scale::full;
}

QByteArray smallMain()
{
    QImage image(275, 116, QImage::Format_RGB32);
    image.fill(qRgb(40, 60, 80));
    return BmpBuilder::fromImage(image);
}

} // namespace

QByteArray lyingMembers(Scale scale)
{
    // The sheet names are cycled, and the numbered folder keeps each member name distinct. With 8
    // names, member 0 is "0/" plus the first sheet name in lower case and ".bmp".
    const int names = isFull(scale) ? 2000 : 8;
    const qsizetype zeros = isFull(scale) ? 8 * 1024 * 1024 : 64 * 1024;
    const QByteArray data(zeros, '\0');
    ZipBuilder::Entry entry;
    entry.method = ZipBuilder::Method::deflated;
    // One entry is reused for every name. Its payload and checksum cover all the zeros, while its
    // declared size is one byte short of them.
    entry.payload = ZipBuilder::deflate(data);
    entry.crc = ZipBuilder::crc32(data);
    entry.declaredSize = quint32(zeros - 1);
    const QStringList sheets = SkinKit::SkinSprites::sheets().keys();
    ZipBuilder zip;
    for (int i = 0; i < names; ++i) {
        entry.name = QString::number(i) + QLatin1Char('/') + sheets[i % sheets.size()].toLower() + ".bmp";
        zip.add(entry);
    }
    return zip.bytes();
}

QByteArray sheetBomb()
{
    BmpBuilder bmp;
    bmp.width = 4096;
    bmp.height = 2048;
    // An 8-bit RLE bitmap with a one-colour palette. Its pixel data is only the end marker, so a
    // reader that allocates from the header pays for the full 4096 × 2048 image.
    bmp.bitsPerPixel = 8;
    bmp.compression = 1;
    bmp.colorsUsed = 1;
    bmp.palette = {qRgb(9, 9, 9)};
    bmp.pixelData = QByteArray("\x00\x01", 2); // end of bitmap
    const QByteArray bytes = bmp.bytes();
    ZipBuilder zip;
    for (const QString& sheet : SkinKit::SkinSprites::sheets().keys())
        zip.add(sheet.toLower() + ".bmp", bytes, ZipBuilder::Method::deflated);
    return zip.bytes();
}

QByteArray cursorBomb(Scale scale)
{
    QImage frame(256, 256, QImage::Format_ARGB32);
    frame.fill(qRgba(200, 10, 10, 255));
    CursorBuilder::Entry entry;
    // 0 in a directory entry stands for 256, the size of the PNG frame.
    entry.width = 0;
    entry.height = 0;
    entry.data = CursorBuilder::png(frame);
    // Each frame is an "icon" chunk holding a one-entry cursor directory. `repeated` puts `frames`
    // copies of it in one "fram" list.
    const QByteArray icon = CursorBuilder::chunk("icon", CursorBuilder::directory(2, {entry}));
    const int frames = isFull(scale) ? 256 : 4;
    const QByteArray cursor = CursorBuilder::riff(CursorBuilder::anih(0, 6)
                                                  + CursorBuilder::list("fram", icon.repeated(frames)));
    ZipBuilder zip;
    zip.add("main.bmp", smallMain(), ZipBuilder::Method::deflated);
    for (const QString& name : SkinKit::SkinCursors::names())
        zip.add(name.toLower() + ".cur", cursor, ZipBuilder::Method::deflated);
    return zip.bytes();
}

QByteArray regionBomb(Scale scale)
{
    const int points = isFull(scale) ? 1000000 : 1000;
    // `NumPoints` matches the number of "1,2," pairs, so 1,000 points make a 4,000-byte point
    // list.
    const QByteArray region = "[Normal]\r\nNumPoints=" + QByteArray::number(points) + "\r\nPointList="
        + QByteArray("1,2,").repeated(points) + "\r\n";
    return ZipBuilder()
        .add("main.bmp", smallMain(), ZipBuilder::Method::deflated)
        .add("region.txt", region, ZipBuilder::Method::deflated)
        .bytes();
}

QByteArray manyMembers(Scale scale)
{
    const int members = isFull(scale) ? 100000 : 4097;
    ZipBuilder zip;
    for (int i = 0; i < members; ++i)
        zip.add(QString::number(i) + ".txt", "x");
    return zip.bytes();
}

QByteArray allOnesSize()
{
    ZipBuilder::Entry entry;
    entry.name = "main.bmp";
    entry.data = QByteArray(10, '\0');
    entry.method = ZipBuilder::Method::deflated;
    // The declared size does not match the 10 bytes of data; it is the value the header names as
    // the ZIP64 marker. The text member is added first, so this entry comes second.
    entry.declaredSize = 0xFFFFFFFF;
    return ZipBuilder().add("viscolor.txt", "1,2,3\n").add(entry).bytes();
}

// `sheetBomb` and `allOnesSize` take no scale, so both scales share those two archives.
QList<Case> all(Scale scale)
{
    return {
        {QStringLiteral("lying-members"), lyingMembers(scale)},
        {QStringLiteral("sheet-bomb"), sheetBomb()},
        {QStringLiteral("cursor-bomb"), cursorBomb(scale)},
        {QStringLiteral("region-bomb"), regionBomb(scale)},
        {QStringLiteral("many-members"), manyMembers(scale)},
        {QStringLiteral("all-ones-size"), allOnesSize()},
    };
}

} // namespace SkinKitTestSupport::HostileArchives
