// The walk's error paths through a file system in memory: tests run as root, where permission
// bits stop nothing, and a folder inside itself needs a bind mount. Also what the walk asks of an
// earlier pass's knowledge of audio files, with items it could not make on disk.
#include "FolderBackendKit/FolderWalk.h"
#include "FolderBackendKitTestSupport/FakeFolderFileSystem.h"
#include "MusicBackendKit/MusicBackendError.h"
#include "TestSupport/LogCapture.h"

#include <gtest/gtest.h>

using namespace FolderBackendKit;
using FolderBackendKitTestSupport::FakeFolderFileSystem;

namespace {

// Collects the jobs' relative paths in walk order, so one list comparison checks both which files
// became jobs and the order they came in.
QStringList walkFaultJobs(const FolderWalk& walk)
{
    QStringList paths;
    for (const FolderWalk::Job& job : walk.jobs)
        paths.append(job.relativePath);
    return paths;
}

// The fake marks the root unreadable, so run must throw a MusicBackendError whose description
// names only the folder's last component, "Music".
TEST(FolderWalkFaults, AnUnreadableRootIsUnreachableBeforeAnyListing)
{
    FakeFolderFileSystem files;
    files.addFolder(QStringLiteral("/m/Music"), 1, {FakeFolderFileSystem::file(QStringLiteral("a.mp3"))});
    files.makeUnreadable(QStringLiteral("/m/Music"));

    FolderWalk walk;
    try {
        walk.run(QStringLiteral("/m/Music"), {}, files);
        // Reached only if run returns instead of throwing.
        ADD_FAILURE() << "walked";
    } catch (const MusicBackendKit::MusicBackendError& error) {
        EXPECT_EQ(error.description(), QStringLiteral("The music folder “Music” can't be read."));
    }
    // Zero listings shows that readability is checked before the root is ever listed.
    EXPECT_EQ(files.listings(QStringLiteral("/m/Music")), 0);
}

TEST(FolderWalkFaults, AFailingRootListingIsThrownAndAFailingFolderIsLoggedOnce)
{
    FakeFolderFileSystem files;
    files.failListing(QStringLiteral("/m"));
    // "/m" is never added and is only made to fail its listing. A failing root listing escapes as
    // FolderListingError instead of being logged.
    EXPECT_THROW(FolderWalk().run(QStringLiteral("/m"), {}, files), FolderListingError);

    FakeFolderFileSystem nested;
    nested.addFolder(QStringLiteral("/m"), 1,
                     {FakeFolderFileSystem::folder(QStringLiteral("A"), 2), FakeFolderFileSystem::folder(QStringLiteral("B"), 3)});
    nested.addFolder(QStringLiteral("/m/A"), 2,
                     {FakeFolderFileSystem::folder(QStringLiteral("Locked"), 4),
                      FakeFolderFileSystem::folder(QStringLiteral("Open"), 5)});
    // Locked and B fail below the root, so their failures are logged and the walk goes on with
    // Open.
    nested.failListing(QStringLiteral("/m/A/Locked"));
    nested.addFolder(QStringLiteral("/m/A/Open"), 5, {FakeFolderFileSystem::file(QStringLiteral("x.mp3"))});
    nested.failListing(QStringLiteral("/m/B"));
    TestSupport::LogCapture log;

    FolderWalk walk;
    walk.run(QStringLiteral("/m"), {}, nested);

    // Two artists (A and B) and two albums (Locked, then Open). A folder whose listing fails still
    // gets its artist or album entry and loses only its contents.
    ASSERT_EQ(walk.artists.size(), 2);
    ASSERT_EQ(walk.albums.size(), 2);
    EXPECT_EQ(walk.albums[0].title, "Locked");
    EXPECT_EQ(walkFaultJobs(walk), QStringList{"A/Open/x.mp3"});
    // Exactly one log line per failed folder; a retry or a second report would make the count 2.
    EXPECT_EQ(log.lines().filter(QStringLiteral("Cannot read folder Locked")).size(), 1);
    EXPECT_EQ(log.lines().filter(QStringLiteral("Cannot read folder B")).size(), 1);
}

TEST(FolderWalkFaults, AnItemWithoutAttributesIsAFileOfSizeZeroAndTheDistantPast)
{
    FakeFolderFileSystem files;
    files.addFolder(QStringLiteral("/m"), 1, {FakeFolderFileSystem::folder(QStringLiteral("A"), 2)});
    // These entries carry no attributes, but the walk still sorts them by name: the mp3 becomes a
    // job and the docx is skipped.
    files.addFolder(QStringLiteral("/m/A"), 2,
                    {FakeFolderFileSystem::unreadableItem(QStringLiteral("gone.mp3")),
                     FakeFolderFileSystem::unreadableItem(QStringLiteral("gone.docx"))});

    FolderWalk walk;
    walk.run(QStringLiteral("/m"), {}, files);

    ASSERT_EQ(walk.jobs.size(), 1);
    EXPECT_EQ(walk.jobs[0].relativePath, "A/gone.mp3");
    EXPECT_EQ(walk.jobs[0].fileSize, 0);
    // Exact equality with the fixed date used for an item without attributes, so any change to
    // that constant in the walk fails here.
    EXPECT_EQ(walk.jobs[0].modified, -63114076800.0);
    ASSERT_EQ(walk.skipped.size(), 1);
    EXPECT_EQ(walk.skipped[0].relativePath, "A/gone.docx");
}

// A folder placed inside itself (a bind mount) used to be walked without end.
TEST(FolderWalkFaults, AFolderReachedAgainIsWalkedOnceAndLoggedOnce)
{
    // Loop and Up are listed with the numbers of the folders they alias (3 for Album, 1 for the
    // root), and alias makes their listings lead back to those folders.
    FakeFolderFileSystem files;
    files.addFolder(QStringLiteral("/m"), 1, {FakeFolderFileSystem::folder(QStringLiteral("A"), 2)});
    files.addFolder(QStringLiteral("/m/A"), 2, {FakeFolderFileSystem::folder(QStringLiteral("Album"), 3)});
    files.addFolder(QStringLiteral("/m/A/Album"), 3,
                    {FakeFolderFileSystem::file(QStringLiteral("a.mp3")), FakeFolderFileSystem::folder(QStringLiteral("Loop"), 3),
                     FakeFolderFileSystem::folder(QStringLiteral("Up"), 1)});
    files.alias(QStringLiteral("/m/A/Album/Loop"), QStringLiteral("/m/A/Album"));
    files.alias(QStringLiteral("/m/A/Album/Up"), QStringLiteral("/m"));
    TestSupport::LogCapture log;

    FolderWalk walk;
    walk.run(QStringLiteral("/m"), {}, files);

    EXPECT_EQ(walkFaultJobs(walk), QStringList{"A/Album/a.mp3"});
    // Album is listed once even though Loop leads back into it.
    EXPECT_EQ(files.listings(QStringLiteral("/m/A/Album")), 1);
    // Each revisit is logged once, under the entry's own name (Loop or Up).
    EXPECT_EQ(log.lines().filter(QStringLiteral("Skipping Loop: folder already walked")).size(), 1);
    EXPECT_EQ(log.lines().filter(QStringLiteral("Skipping Up: folder already walked")).size(), 1);
}

// The known-audio test is asked about plain files only, with their listed size and date, and
// what it knows makes a file audio that the audio test refuses; links, sidecar files and items
// without attributes are left to the usual rules.
TEST(FolderWalkFaults, KnownAudioIsAskedAboutPlainFilesOnly)
{
    FakeFolderFileSystem files;
    files.addFolder(QStringLiteral("/m"), 1, {FakeFolderFileSystem::folder(QStringLiteral("A"), 2)});
    files.addFolder(QStringLiteral("/m/A"), 2, {FakeFolderFileSystem::folder(QStringLiteral("Album"), 3)});
    FakeFolderFileSystem::Item link = FakeFolderFileSystem::file(QStringLiteral("link.dat"));
    link.isSymlink = true;
    link.isRegularFile = false;
    // known.dat and other.dat share size 7 and date 20.5, so only their paths tell the callback's
    // answers apart. cover.jpg, the link and gone.dat are the kinds the callback must never see.
    files.addFolder(QStringLiteral("/m/A/Album"), 3,
                    {FakeFolderFileSystem::file(QStringLiteral("known.dat"), 7, 20.5),
                     FakeFolderFileSystem::file(QStringLiteral("other.dat"), 7, 20.5),
                     FakeFolderFileSystem::file(QStringLiteral("cover.jpg")), link,
                     FakeFolderFileSystem::unreadableItem(QStringLiteral("gone.dat"))});
    QStringList asked;

    FolderWalk walk;
    // The callback receives the path relative to the root, the listed size and the listed date. It
    // records every call and claims only known.dat.
    walk.run(QStringLiteral("/m"), {}, files, [&asked](const QString& path, qint64 size, FolderDate modified) {
        asked.append(QStringLiteral("%1 %2 %3").arg(path).arg(size).arg(modified));
        return path == QLatin1String("A/Album/known.dat");
    });

    // The callback's answer makes known.dat a job although its .dat name alone would not.
    // other.dat was asked and refused.
    EXPECT_EQ(asked, (QStringList{"A/Album/known.dat 7 20.5", "A/Album/other.dat 7 20.5"}));
    EXPECT_EQ(walkFaultJobs(walk), (QStringList{"A/Album/known.dat"}));
    QStringList skipped;
    for (const FolderSkippedFile& file : walk.skipped)
        skipped.append(file.relativePath);
    // gone.dat comes before other.dat although it was listed after it, so skipped entries follow
    // name order. cover.jpg and link.dat appear in neither list.
    EXPECT_EQ(skipped, (QStringList{"A/Album/gone.dat", "A/Album/other.dat"}));
}

} // namespace
