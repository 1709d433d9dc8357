/*
 * Checks SkinArchive, which opens a .wsz zip and keeps wanted members under their lower-cased file
 * names, and its in-memory form built from a hash. Each fixture test writes a ZipBuilder archive
 * into a temporary folder and checks which keys survive. Members are inflated under a per-member
 * cap and a total cap, and a member that is damaged or too large is dropped while the archive
 * still opens. Unreadable files, inconsistent headers, more than 4,096 entries, or inflating past
 * twice the total cap make the constructor throw SkinError with kind unreadableArchive.
 */
#include "SkinKit/Archive/SkinArchive.h"
#include "SkinKit/SkinError.h"
#include "SkinKitTestSupport/ZipBuilder.h"
#include "TestSupport/FifoWithoutWriter.h"
#include "TestSupport/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <functional>
#include <optional>

using namespace SkinKit;
using SkinKitTestSupport::ZipBuilder;
using Method = ZipBuilder::Method;

namespace {

constexpr qint64 MiB = 1024 * 1024;

// open writes the builder to skin.wsz in the fixture's folder and opens it. The folder outlives
// each test body, so the file stays readable.
class SkinArchiveTest : public testing::Test {
protected:
    SkinArchive open(const ZipBuilder& zip,
                     const SkinArchive::Limits& limits = SkinArchive::Limits::defaults())
    {
        return SkinArchive(zip.writeTo(folder.filePath("skin.wsz")), limits);
    }

    TestSupport::TemporaryFolder folder;
};

} // namespace

TEST_F(SkinArchiveTest, FlattensKeysAndTheFirstMemberOfAKeyWins)
{
    // Folders are dropped and names lower-cased, so three members share main.bmp. The first in
    // archive order wins, whatever its compression method.
    const SkinArchive archive = open(ZipBuilder()
                                         .add("MySkin/MAIN.BMP", "first")
                                         .add("Other/main.bmp", "second")
                                         .add("Main.Bmp", "third", Method::deflated)
                                         .add("a/b/c/Region.TXT", "region", Method::deflated));
    EXPECT_EQ(archive.files().value("main.bmp"), "first");
    EXPECT_EQ(archive.files().value("region.txt"), "region");
    EXPECT_EQ(archive.files().size(), 2);
}

TEST_F(SkinArchiveTest, SkipsDirectoriesLinksAndOtherExtensions)
{
    // A name with a wanted extension still counts as a folder when its Unix mode, in the upper 16
    // bits of the external attributes, is 040755. Symlinks are skipped too. No extension, .wal and
    // a trailing dot fall outside the default extensions.
    ZipBuilder::Entry folderByAttributes;
    folderByAttributes.name = "folder.bmp";
    folderByAttributes.versionMadeBy = ZipBuilder::unixVersionMadeBy;
    folderByAttributes.externalAttributes = quint32(0040755) << 16;
    const SkinArchive archive = open(ZipBuilder()
                                         .addDirectory("MySkin/")
                                         .add(folderByAttributes)
                                         .addSymlink("link.bmp", "/etc/passwd")
                                         .add("readme", "text")
                                         .add("x.wal", "wal")
                                         .add("main.", "dot")
                                         .add("kept.cur", "cursor"));
    EXPECT_EQ(archive.files().keys(), QStringList{"kept.cur"});
}

TEST_F(SkinArchiveTest, FileLooksUpExtensionsInOrder)
{
    // Extensions are tried in the order given, and both the name and the extension match
    // regardless of case. An empty extension list finds nothing.
    const SkinArchive archive = open(ZipBuilder().add("main.png", "png").add("main.bmp", "bmp"));
    EXPECT_EQ(archive.file("Main", {"BMP", "png"}), QByteArray("bmp"));
    EXPECT_EQ(archive.file("MAIN", {"png", "bmp"}), QByteArray("png"));
    EXPECT_EQ(archive.file("Main", {}), std::nullopt);
    EXPECT_EQ(archive.file("cbuttons", {"bmp"}), std::nullopt);
}

TEST(SkinArchive, TakeRemovesWhatFileFinds)
{
    // take finds a member as file does and then removes it, so the next take falls through to png.
    // The earlier copy still holds both members.
    SkinArchive archive(QHash<QString, QByteArray>{{"main.png", "png"}, {"main.bmp", "bmp"}});
    const SkinArchive kept = archive;
    EXPECT_EQ(archive.take("Main", {"BMP", "png"}), QByteArray("bmp"));
    EXPECT_EQ(archive.file("main", {"bmp"}), std::nullopt);
    EXPECT_EQ(archive.take("main", {"bmp", "png"}), QByteArray("png"));
    EXPECT_EQ(archive.take("main", {"bmp", "png"}), std::nullopt);
    EXPECT_TRUE(archive.files().isEmpty());
    // A copy keeps its members.
    EXPECT_EQ(kept.files().size(), 2);
}

TEST(SkinArchive, FromFilesLowerCasesWholeKeys)
{
    // Here the whole key is lower-cased and the folder part is kept, unlike in an opened archive,
    // where folders are dropped.
    const SkinArchive archive(QHash<QString, QByteArray>{{"MAIN.BMP", "m"}, {"Cursors/X.cur", "c"}});
    EXPECT_EQ(archive.files().value("main.bmp"), "m");
    EXPECT_EQ(archive.files().value("cursors/x.cur"), "c");
    EXPECT_EQ(archive.files().size(), 2);
}

TEST_F(SkinArchiveTest, EntryCapCountsDeclaredAndInflatedBytes)
{
    // The default per-member cap is 8 MiB: exactly 8 MiB is kept and one byte more is dropped. A
    // member declaring 100 bytes but inflating to 8 MiB + 1 is also dropped, so the cap applies to
    // inflated bytes as well as headers.
    ZipBuilder::Entry understated;
    understated.name = "understated.bmp";
    understated.data = QByteArray(qsizetype(8 * MiB + 1), '\0');
    understated.method = Method::deflated;
    understated.declaredSize = 100;
    const SkinArchive archive = open(ZipBuilder()
                                         .addZeros("exact.bmp", 8 * MiB)
                                         .addZeros("over.bmp", 8 * MiB + 1)
                                         .add(understated));
    EXPECT_EQ(archive.files().value("exact.bmp").size(), 8 * MiB);
    EXPECT_FALSE(archive.files().contains("over.bmp"));
    EXPECT_FALSE(archive.files().contains("understated.bmp"));
}

TEST_F(SkinArchiveTest, AMemberOverTheTotalIsDroppedAndSmallerOnesFollow)
{
    // The first limit is per member and the second is the total. a brings the total to 40 MiB, and
    // b would make 70 > 64, so it is dropped. c then fits at 41 MiB.
    const SkinArchive::Limits limits(40 * MiB, 64 * MiB);
    const SkinArchive archive = open(ZipBuilder()
                                         .addZeros("a.bmp", 40 * MiB)
                                         .addZeros("b.bmp", 30 * MiB)
                                         .addZeros("c.bmp", 1 * MiB),
                                     limits);
    EXPECT_TRUE(archive.files().contains("a.bmp"));
    EXPECT_FALSE(archive.files().contains("b.bmp"));
    EXPECT_TRUE(archive.files().contains("c.bmp"));
}

TEST_F(SkinArchiveTest, StopsOnceTheTotalReachesTheCapExactly)
{
    const SkinArchive::Limits limits(40 * MiB, 64 * MiB);
    // 40 + 24 = 64 MiB reaches the total exactly, and reading stops there. Even the empty member
    // after it is not kept.
    const SkinArchive archive = open(ZipBuilder()
                                         .addZeros("a.bmp", 40 * MiB)
                                         .addZeros("b.bmp", 24 * MiB)
                                         .add("empty.txt", QByteArray())
                                         .add("small.txt", "x"),
                                     limits);
    EXPECT_EQ(archive.files().keys().size(), 2);
    EXPECT_TRUE(archive.files().contains("a.bmp"));
    EXPECT_TRUE(archive.files().contains("b.bmp"));
}

TEST_F(SkinArchiveTest, ZeroEntryCapKeepsOnlyEmptyMembers)
{
    // An entry cap of zero still admits zero-length members.
    const SkinArchive archive = open(ZipBuilder().add("empty.txt", QByteArray()).add("one.txt", "1"),
                                     SkinArchive::Limits(0, 64 * MiB));
    EXPECT_EQ(archive.files().keys(), QStringList{"empty.txt"});
}

TEST_F(SkinArchiveTest, CustomExtensionsReplaceTheDefaults)
{
    // The third argument replaces the default extension set, so .bmp is no longer wanted.
    const SkinArchive archive = open(ZipBuilder().add("a.wal", "w").add("b.bmp", "b"),
                                     SkinArchive::Limits(MiB, MiB, QSet<QString>{"wal"}));
    EXPECT_EQ(archive.files().keys(), QStringList{"a.wal"});
}

TEST_F(SkinArchiveTest, ADroppedMemberDoesNotBlockALaterOneWithTheSameKey)
{
    ZipBuilder::Entry unknownMethod;
    unknownMethod.name = "x/region.txt";
    unknownMethod.data = "lost";
    unknownMethod.methodId = 77;
    // Members dropped for size, corrupt deflate data or the unknown method 77 do not claim their
    // key, so a later member with the same file name fills it.
    const SkinArchive archive = open(ZipBuilder()
                                         .addZeros("a/main.bmp", 8 * MiB + 1)
                                         .add("b/main.bmp", "kept")
                                         .addCorruptDeflate("a/pledit.txt", 10)
                                         .add("b/pledit.txt", "pledit")
                                         .add(unknownMethod)
                                         .add("y/region.txt", "region"));
    EXPECT_EQ(archive.files().value("main.bmp"), "kept");
    EXPECT_EQ(archive.files().value("pledit.txt"), "pledit");
    EXPECT_EQ(archive.files().value("region.txt"), "region");
}

TEST_F(SkinArchiveTest, WrongCrcWithTheDeclaredLengthKeepsTheBytes)
{
    // A CRC mismatch alone does not drop a member whose data has the declared length, whether
    // stored or deflated.
    const QByteArray data = QByteArray("region data ").repeated(5000);
    for (const Method method : {Method::stored, Method::deflated}) {
        ZipBuilder::Entry entry;
        entry.name = "region.txt";
        entry.data = data;
        entry.method = method;
        entry.crc = ZipBuilder::crc32(data) ^ 0xFFFFu;
        const SkinArchive archive = open(ZipBuilder().add(entry));
        EXPECT_EQ(archive.files().value("region.txt"), data) << int(method);
    }
}

// Deflated data that ends before its deflate stream does is damage, whatever the declared size.
TEST_F(SkinArchiveTest, ADeflateStreamCutShortIsDropped)
{
    // Only the first half of the deflate stream is stored. Alone it yields nothing; next to the
    // whole copy in another folder, the whole copy supplies viscolor.txt.
    const QByteArray data = QByteArray("viscolor ").repeated(4000);
    const QByteArray deflated = ZipBuilder::deflate(data);
    ZipBuilder::Entry cut;
    cut.name = "a/viscolor.txt";
    cut.data = data;
    cut.method = Method::deflated;
    cut.payload = deflated.first(deflated.size() / 2);
    ZipBuilder::Entry whole = cut;
    whole.name = "b/viscolor.txt";
    whole.payload = deflated;
    EXPECT_EQ(open(ZipBuilder().add(cut)).files().size(), 0);
    EXPECT_EQ(open(ZipBuilder().add(cut).add(whole)).files().value("viscolor.txt"), data);
}

TEST_F(SkinArchiveTest, DamagedMembersAreDroppedWhileTheArchiveOpens)
{
    const QByteArray data = QByteArray("0123456789").repeated(100);
    ZipBuilder::Entry longer; // declares fewer bytes than it inflates to
    longer.name = "longer.txt";
    longer.data = data;
    longer.method = Method::deflated;
    longer.declaredSize = 500;
    ZipBuilder::Entry shorter; // declares more bytes than it inflates to
    shorter.name = "shorter.txt";
    shorter.data = data;
    shorter.method = Method::deflated;
    shorter.declaredSize = 2000;
    ZipBuilder::Entry unknownMethod;
    unknownMethod.name = "method.txt";
    unknownMethod.data = data;
    unknownMethod.methodId = 77;
    // Corrupt data, inflating to more or fewer bytes than declared, and an unknown method each
    // drop only their own member.
    const SkinArchive archive = open(ZipBuilder()
                                         .addCorruptDeflate("corrupt.txt", 1000)
                                         .add(longer)
                                         .add(shorter)
                                         .add(unknownMethod)
                                         .add("good.txt", data));
    EXPECT_EQ(archive.files().keys(), QStringList{"good.txt"});
}

// Every file that is no readable archive fails at once with the reason; a FIFO (here one no
// process writes to) or a folder named like a skin is refused without being read.
TEST_F(SkinArchiveTest, UnreadableFilesThrowUnreadableArchive)
{
    // If opening does not return at once, the case fails with "waited for a writer" instead of
    // passing.
    const TestSupport::FifoWithoutWriter fifo(folder.filePath("fifo.wsz"));
    QDir().mkpath(folder.filePath("folder.wsz"));
    const struct {
        const char* id;
        QString path;
        QString description;
    } cases[] = {
        {"notZip", folder.write("notes.wsz", "just some text, no archive at all\n"),
         "Unreadable archive: Not a zip archive"},
        {"missing", folder.filePath("missing.wsz"), "Unreadable archive: No such file"},
        {"fifo", fifo.path(), "Unreadable archive: Not a regular file"},
        {"folder", folder.filePath("folder.wsz"), "Unreadable archive: Not a regular file"},
    };
    for (const auto& c : cases) {
        // The error is captured outside the lambda so that it can be checked after returnsAtOnce.
        std::optional<SkinError> error;
        ASSERT_TRUE(fifo.returnsAtOnce([&] {
            try {
                SkinArchive archive(c.path, SkinArchive::Limits::defaults());
            } catch (const SkinError& thrown) {
                error = thrown;
            }
        })) << c.id << " waited for a writer";
        ASSERT_TRUE(error) << c.id << " opened";
        EXPECT_EQ(error->kind, SkinError::Kind::unreadableArchive) << c.id;
        EXPECT_EQ(error->description(), c.description) << c.id;
    }
}

namespace {

// A deflated member that inflates to `inflated` zero bytes while its headers declare `declared`.
ZipBuilder::Entry lyingZeros(const QString& name, qint64 inflated, quint32 declared)
{
    // The real data is inflated zeros, while the headers declare another size.
    ZipBuilder::Entry entry;
    entry.name = name;
    entry.data = QByteArray(qsizetype(inflated), '\0');
    entry.method = Method::deflated;
    entry.declaredSize = declared;
    return entry;
}

void expectDamagedArchive(const std::function<void()>& open)
{
    // Passes only when open throws SkinError with "Zip archive inconsistent". If it returns
    // normally the test fails; any other exception propagates.
    try {
        open();
        FAIL() << "the archive opened";
    } catch (const SkinError& error) {
        EXPECT_EQ(error.kind, SkinError::Kind::unreadableArchive);
        EXPECT_EQ(error.description(), "Unreadable archive: Zip archive inconsistent");
    }
}

} // namespace

// Members that understate their size are abandoned one chunk past the declared size, so many of
// them cost little: here ten members of 1 MiB declared as 100 bytes stay far within the budget
// (twice the 1 MiB total) that inflating each in full would exhaust.
TEST_F(SkinArchiveTest, AMemberIsAbandonedSoonAfterItsDeclaredSize)
{
    // Limits(8 MiB, 1 MiB) give a 2 MiB inflation budget. Inflating all ten liars in full would
    // spend 10 MiB, so only early abandonment lets good.txt through.
    ZipBuilder zip;
    for (int i = 0; i < 10; ++i)
        zip.add(lyingZeros(QString("lie%1.bmp").arg(i), 1 * MiB, 100));
    zip.add("good.txt", "kept");
    const SkinArchive archive = open(zip, SkinArchive::Limits(8 * MiB, 1 * MiB));
    EXPECT_EQ(archive.files().keys(), QStringList{"good.txt"});
}

// Members that inflate to their declared size and then fail are dropped, but every byte they
// inflated counts: past twice the total cap the archive is refused as damaged.
TEST_F(SkinArchiveTest, DroppedBytesCountTowardTheInflationBudget)
{
    // 3 × (1 MiB − 1) is just under 3 MiB, past the 2 MiB budget, so the archive throws. Two such
    // members, at 2 MiB − 2 bytes, stay within it; both end short of their declared size and are
    // dropped.
    ZipBuilder zip;
    for (int i = 0; i < 3; ++i) // 3 × (1 MiB − 1) inflated, 2 MiB allowed
        zip.add(lyingZeros(QString("short%1.bmp").arg(i), 1 * MiB - 1, quint32(1 * MiB)));
    expectDamagedArchive([&] { open(zip, SkinArchive::Limits(8 * MiB, 1 * MiB)); });

    ZipBuilder withinBudget;
    for (int i = 0; i < 2; ++i)
        withinBudget.add(lyingZeros(QString("short%1.bmp").arg(i), 1 * MiB - 1, quint32(1 * MiB)));
    EXPECT_TRUE(open(withinBudget, SkinArchive::Limits(8 * MiB, 1 * MiB)).files().isEmpty());
}

// A well-formed archive past the cap is refused for what it is, not as damage.
TEST_F(SkinArchiveTest, ACentralDirectoryOfMoreThan4096EntriesIsRefusedAsTooMany)
{
    // 4,096 members open; one more is refused with a count message, not as an inconsistent
    // archive.
    ZipBuilder atCap;
    for (int i = 0; i < 4096; ++i)
        atCap.add(QString("m%1.txt").arg(i), "x");
    EXPECT_EQ(open(atCap).files().size(), 4096);

    ZipBuilder overCap = atCap;
    overCap.add("one-more.txt", "x");
    try {
        open(overCap);
        FAIL() << "an archive of 4,097 members opened";
    } catch (const SkinError& error) {
        EXPECT_EQ(error.kind, SkinError::Kind::unreadableArchive);
        EXPECT_EQ(error.description(), "Unreadable archive: too many files in the archive (more than 4,096)");
    }
}

// A size of 0xFFFFFFFF announces ZIP64 fields the member does not have.
TEST_F(SkinArchiveTest, AMemberDeclaringAllOnesIsADamagedArchive)
{
    // The all-ones size condemns the whole archive, even though good.txt precedes it.
    ZipBuilder zip;
    zip.add("good.txt", "kept");
    zip.add(lyingZeros("huge.bmp", 10, 0xFFFFFFFF));
    expectDamagedArchive([&] { open(zip); });
}

TEST(SkinError, Descriptions)
{
    // Each description starts with a prefix for its kind; an unreadable archive appends the reason
    // given.
    EXPECT_EQ(SkinError::unreadableArchive("Not a zip archive").description(),
              "Unreadable archive: Not a zip archive");
    EXPECT_EQ(SkinError::modernSkin().description(), "Modern (Winamp 3/5) skin; not supported");
    EXPECT_EQ(SkinError::noBitmaps().description(), "No classic skin bitmaps found");
}

// A member the limits' filter does not want is never inflated: members lying about their size,
// which would spend the inflation budget, cost nothing when nobody reads them. Filters narrow.
TEST_F(SkinArchiveTest, MembersTheFilterDoesNotWantAreNeverInflated)
{
    // The liars come first, while the whole total is left for them.
    ZipBuilder zip;
    // With every key wanted, the five liars exhaust the 2 MiB budget and the archive throws.
    // Skipping keys that start with "unused" leaves main.bmp and region.txt. Applying only() again
    // adds the .bmp test, so region.txt goes too.
    for (int i = 0; i < 5; ++i) // 5 × (1 MiB − 1) inflated, 2 MiB allowed
        zip.add(lyingZeros(QString("unused%1.bmp").arg(i), 1 * MiB - 1, quint32(1 * MiB)));
    zip.add("main.bmp", "kept").add("region.txt", "region");
    const SkinArchive::Limits limits(8 * MiB, 1 * MiB);
    expectDamagedArchive([&] { open(zip, limits); });

    const SkinArchive::Limits sheetsAndText =
        limits.only([](const QString& key) { return !key.startsWith(u"unused"); });
    EXPECT_EQ(open(zip, sheetsAndText).files().size(), 2);
    const SkinArchive::Limits sheets =
        sheetsAndText.only([](const QString& key) { return key.endsWith(u".bmp"); });
    EXPECT_EQ(open(zip, sheets).files().keys(), QStringList{"main.bmp"});
}
