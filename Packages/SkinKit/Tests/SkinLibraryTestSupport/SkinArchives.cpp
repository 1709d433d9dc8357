/*
 * Produces skin archives as raw bytes for tests. ok() and partial() both start from one
 * SkinFactory set-up with three text members, then change one sheet before zipping. modern(),
 * noBitmaps() and textMembers() build their ZIPs directly with ZipBuilder. notZip() returns plain
 * text that no ZIP reader can take.
 */
#include "SkinLibraryTestSupport/SkinArchives.h"

#include "SkinKitTestSupport/SkinFactory.h"
#include "SkinKitTestSupport/ZipBuilder.h"

#include <QImage>

namespace SkinLibraryTestSupport {

using SkinKitTestSupport::SkinFactory;
using SkinKitTestSupport::ZipBuilder;

namespace {

// The shared starting point: the factory's sheets plus a 24-entry viscolor.txt, a pledit.txt and a
// region.txt of four points spanning 275 by 116.
SkinFactory skinArchivesClean()
{
    SkinFactory factory;
    factory.member("viscolor.txt", SkinFactory::visColorText(24))
        .member("pledit.txt", SkinFactory::cleanPlEditText())
        .member("region.txt", "[Normal]\nNumPoints=4\nPointList=0,0,275,0,275,116,0,116\n");
    return factory;
}

} // namespace

QByteArray SkinArchives::ok(int seed)
{
    SkinFactory factory = skinArchivesClean();
    // Seed 0 keeps the MAIN sheet as made. Any other seed sets one pixel at column seed % width,
    // row (seed / width) % height, with red seed & 0xff, green (seed >> 8) & 0xff and blue 7. For
    // example, seed 300 gives red 44 and green 1.
    if (seed != 0) {
        QImage main = factory.image("MAIN");
        main.setPixel(seed % main.width(), (seed / main.width()) % main.height(), qRgb(seed & 0xff, (seed >> 8) & 0xff, 7));
        factory.sheetImage("MAIN", main);
    }
    return factory.zipBytes();
}

QByteArray SkinArchives::partial()
{
    SkinFactory factory = skinArchivesClean();
    // Only the VOLUME sheet is replaced, so every other member still decodes.
    factory.sheet("VOLUME", SkinFactory::Format::undecodable);
    return factory.zipBytes();
}

QByteArray SkinArchives::modern(const QByteArray& readme)
{
    return ZipBuilder()
        .add("skin.xml", "<WinampAbstractionLayer/>", ZipBuilder::Method::deflated)
        .add("readme.txt", readme, ZipBuilder::Method::deflated)
        .bytes();
}

QByteArray SkinArchives::noBitmaps()
{
    return ZipBuilder().add("readme.txt", "Only text.").add("viscolor.txt", SkinFactory::visColorText(24)).bytes();
}

QByteArray SkinArchives::notZip()
{
    return QByteArray("This is not a ZIP archive at all.\n").repeated(4);
}

QByteArray SkinArchives::textMembers(const QList<std::pair<QString, QByteArray>>& members)
{
    ZipBuilder builder;
    for (const auto& [name, bytes] : members)
        builder.add(name, bytes);
    return builder.bytes();
}

} // namespace SkinLibraryTestSupport
