/*
 * Tests for SkinParser. Each test builds an archive with SkinFactory, ZipBuilder or BmpBuilder,
 * parses it in memory or from a .wsz file, and checks what the Skin reports: sheets, generated
 * sheets, warnings, fallbacks, colours, region and cursors. Failed parses are seen as SkinError
 * exceptions through failureOf. Generated sheets are compared with GeneratedBaseSkin by QImage
 * cache key, so a match means the same image data and not just equal pixels. The Cursors and
 * Sheets options narrow what a parse reads, and readsMember answers that question for each member
 * name.
 */
#include "SkinKit/Parsers/RegionParser.h"
#include "SkinKit/Parsers/VisColorParser.h"
#include "SkinKit/Rendering/MainWindowRenderer.h"
#include "SkinKit/Rendering/MainWindowState.h"
#include "SkinKit/Skin.h"
#include "SkinKit/SkinError.h"
#include "SkinKit/SkinParser.h"
#include "SkinKit/Sprites/GeneratedBaseSkin.h"
#include "SkinKitTestSupport/BmpBuilder.h"
#include "SkinKitTestSupport/SkinFactory.h"
#include "SkinKitTestSupport/ZipBuilder.h"
#include "TestSupport/TemporaryFolder.h"

#include <QBuffer>
#include <QImageWriter>
#include <gtest/gtest.h>
#include <thread>

using namespace SkinKit;
using SkinKitTestSupport::SkinFactory;
using Format = SkinFactory::Format;

namespace {

// Parses the factory's archive and returns the kind of the SkinError it throws. If the parse
// succeeds, a test failure is recorded and unreadableArchive is returned only so the function has
// a value to give back.
SkinError::Kind failureOf(const SkinFactory& factory)
{
    try {
        SkinParser::parse(factory.archive());
    } catch (const SkinError& error) {
        return error.kind;
    }
    ADD_FAILURE() << "parsed";
    return SkinError::Kind::unreadableArchive;
}

// Removes every default sheet and adds back only MAIN as a BMP. This is the smallest archive that
// still parses, because a skin with no decodable bitmap fails with noBitmaps.
SkinFactory onlyMain()
{
    return SkinFactory::withoutSheets().sheet("MAIN", Format::bmp);
}

// Encodes a solid red ARGB32 image of the requested size as PNG bytes, for members that must
// decode as PNG at any size.
QByteArray png(QSize size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "png").write(image);
    return bytes;
}

// Passes only if the sheet exists, was converted to premultiplied ARGB32, and matches the
// factory's expected colour at the top-left corner, at (24, 1) and at the bottom-right corner.
void expectSheetFromFactory(const Skin& skin, const SkinFactory& factory, const char* sheet)
{
    const QImage image = skin.sheets().value(sheet);
    ASSERT_FALSE(image.isNull()) << sheet;
    EXPECT_EQ(image.format(), QImage::Format_ARGB32_Premultiplied);
    for (const QPoint p : {QPoint(0, 0), QPoint(24, 1), QPoint(image.width() - 1, image.height() - 1)})
        EXPECT_EQ(image.pixel(p), factory.expectedColor(sheet, p)) << sheet;
}

} // namespace

// With only main.bmp present, the eleven sheets listed here come from the generated base. BALANCE,
// EQ_EX, GEN and NUMS_EX are neither generated nor present. Fallbacks name each generated sheet,
// then the optional sheets and the text files. The warnings leave out a plain "Missing
// numbers.bmp" and end with one joint message for numbers.bmp and nums_ex.bmp.
TEST(SkinParser, OnlyADecodableMainGetsElevenGeneratedSheets)
{
    const Skin skin = SkinParser::parse(onlyMain().archive());
    const QSet<QString> generated = {"CBUTTONS", "EQMAIN",  "MONOSTER", "NUMBERS", "PLAYPAUS", "PLEDIT",
                                     "POSBAR",   "SHUFREP", "TEXT",     "TITLEBAR", "VOLUME"};
    EXPECT_EQ(skin.generatedSheets(), generated);
    QSet<QString> all = generated;
    all.insert("MAIN");
    EXPECT_EQ(QSet<QString>(skin.sheets().keyBegin(), skin.sheets().keyEnd()), all);
    EXPECT_EQ(skin.fallbacks(),
              (QStringList{"cbuttons.bmp missing; generated base", "eqmain.bmp missing; generated base",
                           "monoster.bmp missing; generated base", "numbers.bmp missing; generated base",
                           "playpaus.bmp missing; generated base", "pledit.bmp missing; generated base",
                           "posbar.bmp missing; generated base", "shufrep.bmp missing; generated base",
                           "text.bmp missing; generated base", "titlebar.bmp missing; generated base",
                           "volume.bmp missing; generated base",
                           "balance.bmp missing; balance slider uses volume.bmp",
                           "eq_ex.bmp missing; EQ maximize button uses eqmain.bmp",
                           "gen.bmp missing (not used in v1)", "viscolor.txt missing; Webamp defaults",
                           "pledit.txt missing; Webamp default playlist colours"}));
    EXPECT_EQ(skin.warnings(),
              (QStringList{"Missing cbuttons.bmp", "Missing eqmain.bmp", "Missing monoster.bmp",
                           "Missing playpaus.bmp", "Missing pledit.bmp", "Missing posbar.bmp",
                           "Missing shufrep.bmp", "Missing text.bmp", "Missing titlebar.bmp",
                           "Missing volume.bmp", "Missing numbers.bmp and nums_ex.bmp"}));
    EXPECT_EQ(skin.visColors(), VisColorParser::defaults());
    EXPECT_EQ(skin.playlistStyle(), PlaylistStyle::defaults());
    EXPECT_EQ(skin.region(), SkinRegion::empty());
    EXPECT_TRUE(skin.cursors().isEmpty());
}

// The default factory holds all sixteen sheets, and the three text members complete the skin, so
// nothing is warned, falls back or is generated. The archive is written as a real .wsz and parsed
// with default limits. The four-point region gives one normal polygon, and colour 5 must equal the
// value the factory's 24-line text gives that line.
TEST(SkinParser, AFullCleanSkinReportsNothing)
{
    SkinFactory factory;
    factory.member("viscolor.txt", SkinFactory::visColorText(24))
        .member("pledit.txt", SkinFactory::cleanPlEditText())
        .member("region.txt", "[Normal]\nNumPoints=4\nPointList=0,0,275,0,275,116,0,116\n");
    TestSupport::TemporaryFolder folder;
    const Skin skin = SkinParser::parse(factory.writeWsz(folder.path()), SkinArchive::Limits::defaults());
    EXPECT_TRUE(skin.warnings().isEmpty()) << skin.warnings().join("; ").toStdString();
    EXPECT_TRUE(skin.fallbacks().isEmpty()) << skin.fallbacks().join("; ").toStdString();
    EXPECT_TRUE(skin.generatedSheets().isEmpty());
    EXPECT_EQ(skin.sheets().size(), 16);
    EXPECT_EQ(skin.visColors()[5], (RGBColor{5, 15, 25}));
    EXPECT_EQ(skin.region().normal()->size(), 1);
    expectSheetFromFactory(skin, factory, "CBUTTONS");
    expectSheetFromFactory(skin, factory, "TEXT");
}

// An archive with no bitmap at all fails with noBitmaps, and so does one whose only sheet, MAIN,
// cannot be decoded. A skin.xml member marks a modern skin even when all the classic sheets are
// present.
TEST(SkinParser, FailsOnlyWithModernSkinOrNoBitmaps)
{
    EXPECT_EQ(failureOf(SkinFactory::withoutSheets().member("viscolor.txt", "1,2,3").member("readme.txt", "hi")),
              SkinError::Kind::noBitmaps);
    EXPECT_EQ(failureOf(SkinFactory::withoutSheets().sheet("MAIN", Format::undecodable)),
              SkinError::Kind::noBitmaps);
    EXPECT_EQ(failureOf(SkinFactory().member("skin.xml", "<WinampAbstractionLayer/>")),
              SkinError::Kind::modernSkin);
    EXPECT_EQ(SkinError::noBitmaps().description(), "No classic skin bitmaps found");
}

// Member names match only in lower case, so MAIN.BMP is not read. The .cur members are read only
// under Cursors::load, and eqslid.ani is read under neither option. readme.txt and main.gif are
// never read here.
TEST(SkinParser, ReadsOnlyTheMembersOfItsNames)
{
    using Cursors = SkinParser::Cursors;
    const struct {
        const char* key;
        bool withCursors;
        bool withoutCursors;
    } cases[] = {
        {"main.bmp", true, true},     {"nums_ex.png", true, true},  {"viscolor.txt", true, true},
        {"region.txt", true, true},   {"pledit.txt", true, true},   {"skin.xml", true, true},
        {"normal.cur", true, false},  {"eqslid.cur", true, false},  {"eqslid.ani", false, false},
        {"readme.txt", false, false}, {"main.gif", false, false},   {"MAIN.BMP", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SkinParser::readsMember(c.key, Cursors::load), c.withCursors) << c.key;
        EXPECT_EQ(SkinParser::readsMember(c.key, Cursors::skip), c.withoutCursors) << c.key;
    }
}

// Sheets::mainWindow drops the equaliser, general and playlist sheets and the cursors. It still
// reads the main window's sheets, including titlebar, text and balance, and all three text
// members. The last line shows that eqmain.bmp is read again when no Sheets option is given.
TEST(SkinParser, AMainWindowParseReadsNoSheetOfTheOtherWindows)
{
    using Cursors = SkinParser::Cursors;
    using Sheets = SkinParser::Sheets;
    const struct {
        const char* key;
        bool read;
    } cases[] = {
        {"main.bmp", true},    {"titlebar.png", true}, {"text.bmp", true},    {"balance.bmp", true},
        {"eqmain.bmp", false}, {"eq_ex.png", false},   {"gen.bmp", false},    {"pledit.bmp", false},
        {"pledit.txt", true},  {"viscolor.txt", true}, {"region.txt", true},  {"normal.cur", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SkinParser::readsMember(c.key, Cursors::skip, Sheets::mainWindow), c.read) << c.key;
    EXPECT_TRUE(SkinParser::readsMember("eqmain.bmp", Cursors::skip));
}

// The other windows' sheets are neither decoded, generated nor reported, and the main window
// comes out the same as from a whole parse, also where its own sheets are generated.
TEST(SkinParser, AMainWindowParseDrawsTheSameMainWindow)
{
    using Sheets = SkinParser::Sheets;
    // Sheet names used by the equaliser, general and playlist windows.
    const QStringList otherWindows = {"EQMAIN", "EQ_EX", "GEN", "PLEDIT"};
    const struct {
        const char* name;
        SkinFactory factory;
    } cases[] = {
        {"complete", SkinFactory()},
        {"only main.bmp", onlyMain()},
        {"no nums_ex, text or balance, undecodable titlebar",
         SkinFactory()
             .sheet("NUMS_EX", Format::absent)
             .sheet("TEXT", Format::absent)
             .sheet("BALANCE", Format::absent)
             .sheet("TITLEBAR", Format::undecodable)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both parses use one archive, so any difference between them comes from the Sheets option
        // alone.
        const SkinArchive archive = c.factory.archive();
        const Skin whole = SkinParser::parse(archive, SkinParser::Cursors::skip);
        const Skin mainWindow = SkinParser::parse(archive, SkinParser::Cursors::skip, Sheets::mainWindow);
        for (const QString& sheet : otherWindows) {
            EXPECT_FALSE(mainWindow.sheets().contains(sheet)) << sheet.toStdString();
            // Warnings and fallbacks name members in lower case with .bmp, so EQ_EX is searched
            // for as eq_ex.bmp.
            const QString member = sheet.toLower() + ".bmp";
            for (const QString& text : mainWindow.warnings() + mainWindow.fallbacks())
                EXPECT_FALSE(text.contains(member)) << text.toStdString();
        }
        // Every sheet of the whole parse that does not belong to another window must also be in
        // the main-window parse.
        for (const QString& sheet : whole.sheets().keys()) {
            EXPECT_TRUE(otherWindows.contains(sheet) || mainWindow.sheets().contains(sheet))
                << sheet.toStdString();
        }
        // At scale 2, with and without clipping, the main window must render identically from both
        // parses. This also covers the case where its own sheets are generated.
        for (const bool clip : {false, true})
            EXPECT_EQ(MainWindowRenderer::render(mainWindow, MainWindowState::idle(), 2, clip),
                      MainWindowRenderer::render(whole, MainWindowState::idle(), 2, clip));
    }
}

// Members no parse reads are not inflated when a file is parsed: five that lie about their size
// would spend the archive's inflation budget and refuse the skin.
TEST(SkinParser, ParsingAFileLeavesOtherMembersUninflated)
{
    constexpr qint64 MiB = 1024 * 1024;
    SkinKitTestSupport::ZipBuilder zip;
    for (int i = 0; i < 5; ++i) { // first, while the whole total is left for them
        SkinKitTestSupport::ZipBuilder::Entry lying;
        lying.name = QString("notes%1.txt").arg(i);
        // Each entry stores one byte less than the 1 MiB it declares. The parse below never reads
        // notes*.txt, so none of these entries is inflated against the limits.
        lying.data = QByteArray(qsizetype(1 * MiB - 1), '\0');
        lying.method = SkinKitTestSupport::ZipBuilder::Method::deflated;
        lying.declaredSize = quint32(1 * MiB);
        zip.add(lying);
    }
    const QHash<QString, QByteArray> members = onlyMain().members();
    for (auto it = members.cbegin(); it != members.cend(); ++it)
        zip.add(it.key(), it.value());
    TestSupport::TemporaryFolder folder;
    // MAIN decodes only if the five notes members left the limits unspent.
    const Skin skin = SkinParser::parse(zip.writeTo(folder.filePath("skin.wsz")), SkinArchive::Limits(8 * MiB, 1 * MiB));
    EXPECT_FALSE(skin.sheets().value("MAIN").isNull());
}

TEST(SkinParser, AnUndecodableBmpIsNotReplacedByItsPng)
{
    // CBUTTONS is a decodable BMP so the parse does not fail with noBitmaps once main.bmp turns
    // out to be undecodable.
    const SkinFactory factory = SkinFactory::withoutSheets()
                                    .sheet("MAIN", Format::undecodable)
                                    .member("main.png", png({275, 116}))
                                    .sheet("CBUTTONS", Format::bmp);
    const Skin skin = SkinParser::parse(factory.archive());
    // A present but undecodable main.bmp is reported as Undecodable, not Missing. MAIN is then the
    // shared generated base image, and main.png is ignored.
    EXPECT_EQ(skin.warnings().front(), "Undecodable main.bmp");
    EXPECT_TRUE(skin.fallbacks().contains("main.bmp undecodable; generated base"));
    EXPECT_FALSE(skin.warnings().contains("Missing main.bmp"));
    EXPECT_EQ(skin.sheets().value("MAIN").cacheKey(), GeneratedBaseSkin::image("MAIN").cacheKey());
}

TEST(SkinParser, PngSheetsDecodeAndOversizedOnesAreRefusedBeforeDecoding)
{
    const SkinFactory pngMain = SkinFactory().sheet("MAIN", Format::png);
    const Skin skin = SkinParser::parse(pngMain.archive());
    expectSheetFromFactory(skin, pngMain, "MAIN");
    EXPECT_FALSE(skin.generatedSheets().contains("MAIN"));

    // These sizes mark the bounds. A width over 4096 or a height over 2048 is refused, while 4096
    // × 2048 is accepted. A refused main.png is still reported as "Undecodable main.bmp", and MAIN
    // is generated.
    for (const QSize size : {QSize(4097, 1), QSize(4096, 2049), QSize(1, 4097)}) {
        const Skin refused = SkinParser::parse(SkinFactory().sheet("MAIN", Format::absent).member("main.png", png(size)).archive());
        EXPECT_TRUE(refused.warnings().contains("Undecodable main.bmp")) << size.width() << "x" << size.height();
        EXPECT_TRUE(refused.generatedSheets().contains("MAIN"));
    }
    const Skin allowed = SkinParser::parse(SkinFactory().sheet("MAIN", Format::absent).member("main.png", png({4096, 2048})).archive());
    EXPECT_EQ(allowed.sheets().value("MAIN").size(), QSize(4096, 2048));
}

TEST(SkinParser, DigitSheetsAndOptionalSheets)
{
    // With NUMBERS absent, the digits take nums_ex.bmp. No NUMBERS sheet is generated, and no
    // warning names numbers.bmp.
    const Skin numsExOnly = SkinParser::parse(SkinFactory().sheet("NUMBERS", Format::absent).archive());
    EXPECT_FALSE(numsExOnly.sheets().contains("NUMBERS"));
    EXPECT_TRUE(numsExOnly.fallbacks().contains("numbers.bmp missing; digits use nums_ex.bmp"));
    for (const QString& warning : numsExOnly.warnings())
        EXPECT_FALSE(warning.contains("numbers.bmp"));

    // With NUMS_EX absent, the digits use numbers.bmp and usesNumsEx is false.
    const Skin numbersOnly = SkinParser::parse(SkinFactory().sheet("NUMS_EX", Format::absent).archive());
    EXPECT_TRUE(numbersOnly.fallbacks().contains("nums_ex.bmp missing; digits use numbers.bmp"));
    EXPECT_FALSE(numbersOnly.usesNumsEx());

    // An undecodable optional sheet is a warning, not a missing sheet.
    const Skin badBalance = SkinParser::parse(SkinFactory().sheet("BALANCE", Format::undecodable).archive());
    // The single warning is the only report; no fallback text mentions balance.
    EXPECT_EQ(badBalance.warnings(), QStringList{"Undecodable balance.bmp"});
    EXPECT_TRUE(badBalance.fallbacks().filter("balance").isEmpty());
}

TEST(SkinParser, VisColorFallbackTexts)
{
    struct Case {
        std::optional<int> lines;
        QString expected;
    };
    // A file with n of the 24 colours keeps those n and takes defaults for the rest. For n = 23
    // the text names index 23 alone. Otherwise it gives the range n–23 with an en dash (U+2013),
    // for example 16–23 or 0–23.
    for (const Case& c : {Case{23, "viscolor.txt has 23 of 24 colours; defaults for 23"},
                          Case{16, QString::fromUtf16(u"viscolor.txt has 16 of 24 colours; defaults for 16\u201323")},
                          Case{0, QString::fromUtf16(u"viscolor.txt has 0 of 24 colours; defaults for 0\u201323")},
                          Case{std::nullopt, "viscolor.txt missing; Webamp defaults"}}) {
        SkinFactory factory;
        // pledit.txt is always added, so the viscolor text is the only fallback expected.
        factory.member("pledit.txt", SkinFactory::cleanPlEditText());
        if (c.lines)
            factory.member("viscolor.txt", SkinFactory::visColorText(*c.lines));
        EXPECT_EQ(SkinParser::parse(factory.archive()).fallbacks(), QStringList{c.expected});
    }
}

TEST(SkinParser, PlaylistFallbacksFollowInOrder)
{
    SkinFactory factory;
    // The colour values "0f0" and "#12" are both rejected. Each gets its own fallback, in the
    // order the keys appear in the file.
    factory.member("viscolor.txt", SkinFactory::visColorText(24))
        .member("pledit.txt", "[Text]\nNormal=0f0\nCurrent=#12\n");
    EXPECT_EQ(SkinParser::parse(factory.archive()).fallbacks(),
              (QStringList{"pledit.txt normal '0f0' unusable; default",
                           "pledit.txt current '#12' unusable; default"}));
}

TEST(SkinParser, GeneratedSheetsAreSharedBetweenParsesAndThreads)
{
    const SkinArchive archive = onlyMain().archive();
    // Two parses of one archive must return the same TEXT image, shown by an equal cache key.
    const qint64 key = SkinParser::parse(archive).sheets().value("TEXT").cacheKey();
    EXPECT_EQ(SkinParser::parse(archive).sheets().value("TEXT").cacheKey(), key);
    // The list is sized up front, so each thread writes only its own index and the list never
    // reallocates while threads run. All threads are joined before the keys are read.
    QList<qint64> keys(8);
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&, i] { keys[i] = SkinParser::parse(archive).sheets().value("VOLUME").cacheKey(); });
    for (std::thread& thread : threads)
        thread.join();
    // Every thread must get the very image GeneratedBaseSkin holds for VOLUME.
    for (qint64 k : keys)
        EXPECT_EQ(k, GeneratedBaseSkin::image("VOLUME").cacheKey());
}

TEST(SkinParser, UnreadableFileFailsWithUnreadableArchive)
{
    TestSupport::TemporaryFolder folder;
    try {
        // A file that is not a zip must throw unreadableArchive. FAIL covers the case where parse
        // returns normally.
        SkinParser::parse(folder.write("x.wsz", "no zip"), SkinArchive::Limits::defaults());
        FAIL();
    } catch (const SkinError& error) {
        EXPECT_EQ(error.kind, SkinError::Kind::unreadableArchive);
    }
}

TEST(SkinParser, AnOversizedRegionIsCutWithAWarning)
{
    SkinFactory factory;
    // The text declares 5000 points and lists 5000 "1,2," pairs, which is more than the limit.
    factory.member("region.txt", "[Normal]\nNumPoints=5000\nPointList=" + QString("1,2,").repeated(5000).toUtf8() + "\n");
    TestSupport::TemporaryFolder folder;
    const Skin skin = SkinParser::parse(factory.writeWsz(folder.path()), SkinArchive::Limits::defaults());
    ASSERT_TRUE(skin.region().normal());
    // The first normal polygon is cut to RegionParser::maxPoints points, and the warning names the
    // limit as 4096.
    EXPECT_EQ(skin.region().normal()->first().size(), RegionParser::maxPoints);
    EXPECT_TRUE(skin.warnings().join("\n").contains("region.txt [normal] has more than 4096 points"))
        << skin.warnings().join("; ").toStdString();
}

// 32-bit bitmaps whose fourth bytes are zero, with and without bit-field masks, in every header
// version, the newer ones also declaring an alpha mask: Qt's plugin reads those as fully
// transparent; skin bitmaps are always opaque.
TEST(SkinParser, ThirtyTwoBitBitmapsStayOpaque)
{
    // Info headers of 40, 56, 108 and 124 bytes, each with compression 0 (plain RGB) and
    // compression 3 (bit-field masks).
    for (const quint32 headerSize : {40u, 56u, 108u, 124u}) {
        for (const quint32 compression : {0u, 3u}) {
            SkinKitTestSupport::BmpBuilder bmp;
            bmp.headerSize = headerSize;
            bmp.bitsPerPixel = 32;
            bmp.compression = compression;
            bmp.width = 2;
            bmp.height = 2;
            if (compression == 3)
                bmp.masks = std::array<quint32, 3>{0x00FF0000, 0x0000FF00, 0x000000FF};
            // Blue-green-red-zero, two rows of two pixels.
            bmp.pixelData = QByteArray::fromHex("30201000302010003020100030201000");
            QByteArray bytes = bmp.bytes();
            // The alpha mask field exists only in headers of 108 bytes or more. It sits after the
            // 14-byte file header plus 52 bytes into the info header, and it is written
            // little-endian.
            if (headerSize >= 108 && compression == 3)
                bytes.replace(14 + 52, 4, QByteArray::fromHex("000000FF")); // alpha mask 0xFF000000
            TestSupport::TemporaryFolder folder;
            const Skin skin = SkinParser::parse(
                SkinFactory::withoutSheets().member("main.bmp", bytes).writeWsz(folder.path()),
                SkinArchive::Limits::defaults());
            const QImage main = skin.sheets().value("MAIN");
            ASSERT_FALSE(main.isNull()) << headerSize << " " << compression;
            EXPECT_EQ(main.size(), QSize(2, 2));
            // Both pixels must read red 0x10, green 0x20 and blue 0x30 with alpha 0xFF, whatever
            // the zero fourth byte or the alpha mask would imply.
            EXPECT_EQ(main.pixel(0, 0), qRgba(0x10, 0x20, 0x30, 0xFF)) << headerSize << " " << compression;
            EXPECT_EQ(main.pixel(1, 1), qRgba(0x10, 0x20, 0x30, 0xFF)) << headerSize << " " << compression;
        }
    }
}
