// The folder walk over real folders built from a table: its errors and the music-folder
// conventions.
#include "FolderBackendKit/FolderWalk.h"
#include "FolderBackendKitTestSupport/MusicFolderTree.h"
#include "MusicBackendKit/MusicBackendError.h"
#include "Support/CancellationSource.h"
#include "Support/CancelledError.h"
#include "TestSupport/LogCapture.h"
#include "TestSupport/TemporaryFolder.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace FolderBackendKit;
using FolderBackendKitTestSupport::MusicFolderTree;
using MusicBackendKit::MediaID;
using MusicBackendKit::MediaKind;

namespace {

class FolderWalkTest : public testing::Test {
protected:
    // Builds the tree from the table lines in the temporary folder and walks it on disk.
    // EXPECT_TRUE is used instead of ASSERT_TRUE because gtest's ASSERT macros only work in
    // functions that return void.
    FolderWalk walked(const QStringList& lines)
    {
        EXPECT_TRUE(MusicFolderTree::build(folder.path(), lines));
        FolderWalk walk;
        walk.run(folder.path());
        return walk;
    }
    static QStringList jobPaths(const FolderWalk& walk)
    {
        QStringList paths;
        for (const FolderWalk::Job& job : walk.jobs)
            paths.append(job.relativePath);
        return paths;
    }

    TestSupport::TemporaryFolder folder;
};

// A missing root throws MusicBackendError of kind unreachable. A root that exists but is a file
// passes that check and fails at listing with FolderListingError instead.
TEST_F(FolderWalkTest, AMissingRootIsUnreachableAndAFileRootCannotBeListed)
{
    FolderWalk walk;
    try {
        walk.run(folder.filePath(QStringLiteral("Gone")));
        ADD_FAILURE() << "walked";
    } catch (const MusicBackendKit::MusicBackendError& error) {
        EXPECT_EQ(error.kind(), MusicBackendKit::MusicBackendError::Kind::unreachable);
        EXPECT_EQ(error.description(), QStringLiteral("The music folder “Gone” can't be read."));
    }
    // The failed run leaves the walk's lists empty.
    EXPECT_TRUE(walk.artists.isEmpty() && walk.jobs.isEmpty());

    const QString file = folder.write(QStringLiteral("file.mp3"), "x");
    EXPECT_THROW(FolderWalk().run(file), FolderListingError);
}

TEST_F(FolderWalkTest, AnEmptyFolderGivesNothing)
{
    const FolderWalk walk = walked({});
    EXPECT_TRUE(walk.artists.isEmpty() && walk.albums.isEmpty() && walk.jobs.isEmpty() && walk.skipped.isEmpty());
    // Both unknown keys stay unset when no loose top-level audio file needs them.
    EXPECT_FALSE(walk.unknownArtistKey);
    EXPECT_FALSE(walk.unknownAlbumKey);
}

TEST_F(FolderWalkTest, LooseTopLevelFilesAndOtherFiles)
{
    // Song.mp3 is the only loose top-level audio file. "Artist/Album/" with its trailing slash
    // makes an empty album folder.
    const FolderWalk walk = walked({"Song.mp3", "notes.docx", "cover.jpg", "NOTES.TXT", "README",
                                    "Artist/cover.jpg", "Artist/Album/"});

    // Two artists and two albums: the synthetic Unknown entries come first, then Artist and
    // Artist/Album from the folders.
    ASSERT_EQ(walk.artists.size(), 2);
    // An Artist holds an id, a name and a sort name. The synthetic artist's id is "." and its sort
    // name equals its name.
    EXPECT_EQ(walk.artists[0], (FolderWalk::Artist{MediaID(MediaKind::artist, "."), "Unknown Artist", "Unknown Artist"}));
    ASSERT_EQ(walk.albums.size(), 2);
    EXPECT_EQ(walk.albums[0].id, MediaID(MediaKind::album, "."));
    EXPECT_EQ(walk.albums[0].title, "Unknown Album");
    EXPECT_TRUE(walk.albums[0].synthetic);
    // The synthetic album has no folderPath because its files sit directly in the root.
    EXPECT_FALSE(walk.albums[0].folderPath);
    // Both keys are 0, the index of the synthetic entries in artists and in albums.
    EXPECT_EQ(walk.unknownArtistKey, 0);
    EXPECT_EQ(walk.unknownAlbumKey, 0);
    ASSERT_EQ(walk.jobs.size(), 1);
    EXPECT_EQ(walk.jobs[0].relativePath, "Song.mp3");
    EXPECT_EQ(walk.jobs[0].disc, std::nullopt);
    EXPECT_EQ(walk.jobs[0].artistName, "Unknown Artist");
    // Only notes.docx and README are reported, in that order. cover.jpg and NOTES.TXT are neither
    // jobs nor skipped.
    EXPECT_EQ(walk.skipped, (QList<FolderSkippedFile>{{"notes.docx", "not an audio file", std::nullopt, std::nullopt},
                                                      {"README", "not an audio file", std::nullopt, std::nullopt}}));
    // Artist/cover.jpg sits in the artist folder, not the album folder, so the album gets no image
    // from it.
    EXPECT_TRUE(walk.albums[1].images.isEmpty());
}

TEST_F(FolderWalkTest, ArtistAlbumAndJobFromTheFolderNames)
{
    const FolderWalk walk = walked({"The Lanterns/1969 - Harbour Lights/01 Open Road.mp3"});

    ASSERT_EQ(walk.artists.size(), 1);
    // The sort name drops the leading "The ".
    EXPECT_EQ(walk.artists[0], (FolderWalk::Artist{MediaID(MediaKind::artist, "The Lanterns"), "The Lanterns", "Lanterns"}));
    ASSERT_EQ(walk.albums.size(), 1);
    const FolderWalk::Album& album = walk.albums[0];
    // The album id is its folder path relative to the root. The title and year come from parsing
    // "1969 - Harbour Lights".
    EXPECT_EQ(album.id, MediaID(MediaKind::album, "The Lanterns/1969 - Harbour Lights"));
    EXPECT_EQ(album.title, "Harbour Lights");
    EXPECT_EQ(album.year, 1969);
    EXPECT_EQ(album.folderPath, std::optional<QString>("The Lanterns/1969 - Harbour Lights"));
    EXPECT_FALSE(album.synthetic);
    ASSERT_EQ(walk.jobs.size(), 1);
    const FolderWalk::Job& job = walk.jobs[0];
    EXPECT_EQ(job.relativePath, "The Lanterns/1969 - Harbour Lights/01 Open Road.mp3");
    // albumKey and artistID tie the job to albums[0] and artists[0].
    EXPECT_EQ(job.albumKey, 0);
    EXPECT_EQ(job.artistID, walk.artists[0].id);
    EXPECT_EQ(job.albumTitle, "Harbour Lights");
    // The table writes an empty file, so the size read from disk is 0.
    EXPECT_EQ(job.fileSize, 0);
    // The date comes from the file's real creation time, so only a lower bound is checked.
    EXPECT_GT(job.modified, 7e8);
}

// One input name and the sort name expected for it.
struct SortNameCase {
    const char* name;
    const char* sortName;
};

class WalkSortName : public testing::TestWithParam<SortNameCase> {};

TEST_P(WalkSortName, DropsALeadingThe)
{
    EXPECT_EQ(FolderWalk::sortName(QString::fromUtf8(GetParam().name)), QString::fromUtf8(GetParam().sortName));
}

// "The" and "The " keep the word because nothing follows it, and matching ignores case ("THE
// KITES", "the x"). "Theatre" has no space after "The". Only one space goes with the word, so "The
// Kites" leaves " Kites". A lone combining accent after the space does not count as a following
// name, but "e" with an accent does.
INSTANTIATE_TEST_SUITE_P(FolderWalk, WalkSortName,
                         testing::Values(SortNameCase{"The", "The"}, SortNameCase{"The ", "The "},
                                         SortNameCase{"THE KITES", "KITES"}, SortNameCase{"Theatre", "Theatre"},
                                         SortNameCase{"The  Kites", " Kites"}, SortNameCase{"the x", "x"},
                                         SortNameCase{"The \u0301", "The \u0301"}, SortNameCase{"The e\u0301", "e\u0301"}));

// One folder name with its expected title and year. An empty year means the whole name is kept as
// the title.
struct AlbumNameCase {
    const char* name;
    const char* title;
    std::optional<qint64> year;
};

class WalkAlbumName : public testing::TestWithParam<AlbumNameCase> {};

TEST_P(WalkAlbumName, TitleAndYear)
{
    const auto [title, year] = FolderWalk::parseAlbumFolder(QString::fromUtf8(GetParam().name));
    EXPECT_EQ(title, QString::fromUtf8(GetParam().title));
    EXPECT_EQ(year, GetParam().year);
}

// 1850 is refused while 1969 and 2100 are accepted, and "2001:" has no dash. A bare "1969" would
// leave no title, so it is not split. An en dash splits without spaces, but "1999 — Remixes" does
// not split. A newline in the name, or Arabic-Indic digits, stops the parse.
INSTANTIATE_TEST_SUITE_P(
    FolderWalk, WalkAlbumName,
    testing::Values(AlbumNameCase{"Live (1850)", "Live (1850)", std::nullopt},
                    AlbumNameCase{"2001: Night Drive", "2001: Night Drive", std::nullopt},
                    AlbumNameCase{"1969", "1969", std::nullopt},
                    AlbumNameCase{"Hits (2100)", "Hits", 2100},
                    AlbumNameCase{"Harbour Lights (1969)", "Harbour Lights", 1969},
                    AlbumNameCase{"1999\u2013Remixes", "Remixes", 1999},
                    AlbumNameCase{"1999 \u2014 Remixes", "1999 \u2014 Remixes", std::nullopt},
                    AlbumNameCase{"1969 - Two\nLines", "1969 - Two\nLines", std::nullopt},
                    AlbumNameCase{"\u0661\u0669\u0666\u0669 - Digits", "\u0661\u0669\u0666\u0669 - Digits", std::nullopt}));

// One folder name and its disc number, or none when the name is not a disc folder.
struct DiscNameCase {
    const char* name;
    std::optional<qint64> disc;
};

class WalkDiscName : public testing::TestWithParam<DiscNameCase> {};

TEST_P(WalkDiscName, Number)
{
    EXPECT_EQ(FolderWalk::discNumber(QString::fromUtf8(GetParam().name)), GetParam().disc);
}

// "Disc", "disk" and "CD" give the number with or without a space and with leading zeros. 0 and
// 999 are accepted, 1000 is not. Trailing text ("CD2 - Bonus") or a missing number ("Disc") gives
// none.
INSTANTIATE_TEST_SUITE_P(FolderWalk, WalkDiscName,
                         testing::Values(DiscNameCase{"Disc 2", 2}, DiscNameCase{"disk02", 2}, DiscNameCase{"CD 3", 3},
                                         DiscNameCase{"CD0", 0}, DiscNameCase{"Disc 999", 999},
                                         DiscNameCase{"CD2 - Bonus", std::nullopt}, DiscNameCase{"Disc", std::nullopt},
                                         DiscNameCase{"Disc 1000", std::nullopt}));

TEST_F(FolderWalkTest, DiscFoldersAndWalkOrder)
{
    // e.flac sits directly in the album and the rest sit in subfolders. CD 1/Bonus nests below a
    // disc folder, and "A/Disc 1" is a disc-like name directly in the artist folder.
    const FolderWalk walk = walked({"A/Album/e.flac", "A/Album/CD 1/a.flac", "A/Album/CD 1/Bonus/b.flac",
                                    "A/Album/Disc 02/c.flac", "A/Album/Extras/d.flac", "A/Album/CD2 - Bonus/f.flac",
                                    "A/Disc 1/g.flac"});

    // A folder's own files come before its subfolders, and each subfolder is walked fully before
    // the next. Subfolders go in name order: "CD 1", "CD2 - Bonus", "Disc 02", "Extras".
    EXPECT_EQ(jobPaths(walk), (QStringList{"A/Album/e.flac", "A/Album/CD 1/a.flac", "A/Album/CD 1/Bonus/b.flac",
                                           "A/Album/CD2 - Bonus/f.flac", "A/Album/Disc 02/c.flac",
                                           "A/Album/Extras/d.flac", "A/Disc 1/g.flac"}));
    QList<std::optional<qint64>> discs;
    for (const FolderWalk::Job& job : walk.jobs)
        discs.append(job.disc);
    // b.flac inherits disc 1 from its CD 1 ancestor. "CD2 - Bonus" and Extras are not disc
    // folders, so their files have no disc.
    EXPECT_EQ(discs, (QList<std::optional<qint64>>{std::nullopt, 1, 1, std::nullopt, 2, std::nullopt, std::nullopt}));
    ASSERT_EQ(walk.albums.size(), 2);
    // "Disc 1" directly below the artist becomes an album with that title, not a disc.
    EXPECT_EQ(walk.albums[1].title, "Disc 1");
}

TEST_F(FolderWalkTest, CoverImagesDirectAndNested)
{
    const FolderWalk walk = walked({"A/Album/x.mp3", "A/Album/Cover.JPG", "A/Album/folder.png", "A/Album/back.jpg",
                                    "A/Album/CD 1/front.jpg", "A/Album/CD 2/cover.jpg"});

    ASSERT_EQ(walk.albums.size(), 1);
    // Only cover and folder names directly in the album count, matched regardless of case, in name
    // order and relative to the album folder. back.jpg is left out.
    EXPECT_EQ(walk.albums[0].images, (QStringList{"Cover.JPG", "folder.png"}));
    // The nested image is the first match in walk order, so CD 1's front.jpg wins over CD 2's
    // cover.jpg. Its path is relative to the root.
    EXPECT_EQ(walk.albums[0].nestedImage, std::optional<QString>("A/Album/CD 1/front.jpg"));
    // Images that are not picked, such as back.jpg, are not reported as skipped.
    EXPECT_TRUE(walk.skipped.isEmpty());
}

TEST_F(FolderWalkTest, SinglesComeFirstAndLinksAreNotFollowedIntoFolders)
{
    // Lines with "->" make links. Linked points at a folder, link.mp3 and notes.txt point at a
    // real file, and dangling.mp3 points at a path that does not exist.
    const FolderWalk walk = walked({"Target/", "Real/x.mp3", "A/Album/a.mp3", "A/one.mp3", "A/two.mp3",
                                    "A/Linked -> Target", "A/Album/link.mp3 -> Real/x.mp3", "A/Album/dangling.mp3 -> Nowhere/y.mp3",
                                    "A/Album/notes.txt -> Real/x.mp3"});
    // x.mp3 gets a fixed date, then five appended bytes, then the fixed date again, because the
    // append moves its modification time. The second walk must see both changes through link.mp3.
    ASSERT_TRUE(MusicFolderTree::setModified(folder.filePath("Real/x.mp3"), 1'700'000'000, 250'000'000));
    QFile target(folder.filePath("Real/x.mp3"));
    ASSERT_TRUE(target.open(QIODevice::Append));
    target.write("12345");
    target.close();
    ASSERT_TRUE(MusicFolderTree::setModified(folder.filePath("Real/x.mp3"), 1'700'000'000, 250'000'000));
    FolderWalk again;
    again.run(folder.path());

    const qsizetype artistA = 0;
    EXPECT_EQ(again.artists[artistA].name, "A");
    QStringList albums;
    for (const FolderWalk::Album& album : again.albums)
        albums.append(album.title);
    // A's loose files form a synthetic Singles album ahead of its Album, and Real's loose x.mp3
    // forms another. Linked is not followed, so it adds no album.
    EXPECT_EQ(albums, (QStringList{"Singles", "Album", "Singles"}));
    EXPECT_EQ(again.albums[0].id, MediaID(MediaKind::album, "A"));
    EXPECT_TRUE(again.albums[0].synthetic);
    // A's singles come before its album's files. link.mp3 is a job, while dangling.mp3 and the
    // link named notes.txt are neither jobs nor skipped.
    EXPECT_EQ(jobPaths(again), (QStringList{"A/one.mp3", "A/two.mp3", "A/Album/a.mp3", "A/Album/link.mp3", "Real/x.mp3"}));
    const FolderWalk::Job& link = again.jobs[3];
    // The link's size and date come from its target, not from the link itself.
    EXPECT_EQ(link.fileSize, 5);
    // Worked: 1'700'000'000 seconds minus 978'307'200, plus the 250'000'000 of the second argument
    // taken as 0.25, gives the expected date.
    EXPECT_EQ(link.modified, double(1'700'000'000 - 978'307'200) + 0.25);
    EXPECT_TRUE(again.skipped.isEmpty());
}

TEST_F(FolderWalkTest, NamesInTheFileBrowsersOrderAndIdsInNFC)
{
    const QString composed = QStringLiteral("Caf\u00e9");
    const QString decomposed = QStringLiteral("Cafe\u0301");
    const FolderWalk walk = walked({"B/Album/track10.mp3", "B/Album/Track2.mp3", "B/Album/track1.mp3",
                                    composed + "/Album/", decomposed + "/Album/"});

    // Names sort ignoring case and comparing the numbers inside them, so the order is track1,
    // Track2, track10.
    EXPECT_EQ(jobPaths(walk), (QStringList{"B/Album/track1.mp3", "B/Album/Track2.mp3", "B/Album/track10.mp3"}));
    ASSERT_EQ(walk.artists.size(), 3);
    // The composed and decomposed spellings are two folders on disk with different names. They
    // share one id, which is the composed (NFC) form.
    EXPECT_EQ(walk.artists[1].id, walk.artists[2].id);
    EXPECT_NE(walk.artists[1].name, walk.artists[2].name);
    EXPECT_EQ(walk.artists[1].id.rawValue, composed);
}

TEST_F(FolderWalkTest, InvalidUtf8NamesAreSkippedAndNeverEntered)
{
    ASSERT_TRUE(MusicFolderTree::build(folder.path(), {"A/Album/ok.mp3"}));
    ASSERT_TRUE(MusicFolderTree::writeRawName(folder.filePath("A/Album"), QByteArray("bad\xff.mp3")));
    // The third argument true makes the raw name a folder, and the next call puts a file inside
    // it.
    ASSERT_TRUE(MusicFolderTree::writeRawName(folder.filePath("A"), QByteArray("Bad\xfe Album"), true));
    ASSERT_TRUE(MusicFolderTree::writeRawName(folder.filePath("A"), QByteArray("Bad\xfe Album/inside.mp3")));
    TestSupport::LogCapture log;

    FolderWalk walk;
    walk.run(folder.path());

    // inside.mp3 never becomes a job and the bad folder yields no album, which shows the folder
    // was never entered.
    EXPECT_EQ(jobPaths(walk), QStringList{"A/Album/ok.mp3"});
    EXPECT_EQ(walk.albums.size(), 1);
    ASSERT_EQ(walk.skipped.size(), 1);
    // The skipped path shows the invalid byte as U+FFFD.
    EXPECT_EQ(walk.skipped[0], (FolderSkippedFile{QStringLiteral("A/Album/bad\ufffd.mp3"),
                                                  QStringLiteral("file name is not valid UTF-8"), std::nullopt,
                                                  std::nullopt}));
    // The bad folder is not listed in skipped but is logged under its name with U+FFFD.
    EXPECT_TRUE(log.contains(QStringLiteral("Skipping Bad\ufffd Album: file name is not valid UTF-8")));
    EXPECT_TRUE(MusicFolderTree::clear(folder.path()));
}

TEST_F(FolderWalkTest, CancellationEndsTheWalkAtAnArtistFolder)
{
    ASSERT_TRUE(MusicFolderTree::build(folder.path(), {"A/Album/a.mp3"}));
    Support::CancellationSource source;
    // The token is cancelled before run starts, so the walk throws CancelledError instead of
    // returning. Only the error type is checked.
    source.cancel();
    FolderWalk walk;
    EXPECT_THROW(walk.run(folder.path(), source.token()), Support::CancelledError);
}

} // namespace
