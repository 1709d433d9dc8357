// The walk's error paths through a file system in memory: tests run as root, where permission
// bits stop nothing, and a folder inside itself needs a bind mount.
#include "FolderBackendKit/FolderWalk.h"
#include "FolderBackendKitTestSupport/FakeFolderFileSystem.h"
#include "MusicBackendKit/MusicBackendError.h"
#include "TestSupport/LogCapture.h"

#include <gtest/gtest.h>

using namespace FolderBackendKit;
using FolderBackendKitTestSupport::FakeFolderFileSystem;

namespace {

QStringList walkFaultJobs(const FolderWalk& walk)
{
    QStringList paths;
    for (const FolderWalk::Job& job : walk.jobs)
        paths.append(job.relativePath);
    return paths;
}

TEST(FolderWalkFaults, AnUnreadableRootIsUnreachableBeforeAnyListing)
{
    FakeFolderFileSystem files;
    files.addFolder(QStringLiteral("/m/Music"), 1, {FakeFolderFileSystem::file(QStringLiteral("a.mp3"))});
    files.makeUnreadable(QStringLiteral("/m/Music"));

    FolderWalk walk;
    try {
        walk.run(QStringLiteral("/m/Music"), {}, files);
        ADD_FAILURE() << "walked";
    } catch (const MusicBackendKit::MusicBackendError& error) {
        EXPECT_EQ(error.description(), QStringLiteral("The music folder “Music” can't be read."));
    }
    EXPECT_EQ(files.listings(QStringLiteral("/m/Music")), 0);
}

TEST(FolderWalkFaults, AFailingRootListingIsThrownAndAFailingFolderIsLoggedOnce)
{
    FakeFolderFileSystem files;
    files.failListing(QStringLiteral("/m"));
    EXPECT_THROW(FolderWalk().run(QStringLiteral("/m"), {}, files), FolderListingError);

    FakeFolderFileSystem nested;
    nested.addFolder(QStringLiteral("/m"), 1,
                     {FakeFolderFileSystem::folder(QStringLiteral("A"), 2), FakeFolderFileSystem::folder(QStringLiteral("B"), 3)});
    nested.addFolder(QStringLiteral("/m/A"), 2,
                     {FakeFolderFileSystem::folder(QStringLiteral("Locked"), 4),
                      FakeFolderFileSystem::folder(QStringLiteral("Open"), 5)});
    nested.failListing(QStringLiteral("/m/A/Locked"));
    nested.addFolder(QStringLiteral("/m/A/Open"), 5, {FakeFolderFileSystem::file(QStringLiteral("x.mp3"))});
    nested.failListing(QStringLiteral("/m/B"));
    TestSupport::LogCapture log;

    FolderWalk walk;
    walk.run(QStringLiteral("/m"), {}, nested);

    ASSERT_EQ(walk.artists.size(), 2);
    ASSERT_EQ(walk.albums.size(), 2);
    EXPECT_EQ(walk.albums[0].title, "Locked");
    EXPECT_EQ(walkFaultJobs(walk), QStringList{"A/Open/x.mp3"});
    EXPECT_EQ(log.lines().filter(QStringLiteral("Cannot read folder Locked")).size(), 1);
    EXPECT_EQ(log.lines().filter(QStringLiteral("Cannot read folder B")).size(), 1);
}

TEST(FolderWalkFaults, AnItemWithoutAttributesIsAFileOfSizeZeroAndTheDistantPast)
{
    FakeFolderFileSystem files;
    files.addFolder(QStringLiteral("/m"), 1, {FakeFolderFileSystem::folder(QStringLiteral("A"), 2)});
    files.addFolder(QStringLiteral("/m/A"), 2,
                    {FakeFolderFileSystem::unreadableItem(QStringLiteral("gone.mp3")),
                     FakeFolderFileSystem::unreadableItem(QStringLiteral("gone.docx"))});

    FolderWalk walk;
    walk.run(QStringLiteral("/m"), {}, files);

    ASSERT_EQ(walk.jobs.size(), 1);
    EXPECT_EQ(walk.jobs[0].relativePath, "A/gone.mp3");
    EXPECT_EQ(walk.jobs[0].fileSize, 0);
    EXPECT_EQ(walk.jobs[0].modified, -63114076800.0);
    ASSERT_EQ(walk.skipped.size(), 1);
    EXPECT_EQ(walk.skipped[0].relativePath, "A/gone.docx");
}

// A folder placed inside itself (a bind mount) used to be walked without end.
TEST(FolderWalkFaults, AFolderReachedAgainIsWalkedOnceAndLoggedOnce)
{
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
    EXPECT_EQ(files.listings(QStringLiteral("/m/A/Album")), 1);
    EXPECT_EQ(log.lines().filter(QStringLiteral("Skipping Loop: folder already walked")).size(), 1);
    EXPECT_EQ(log.lines().filter(QStringLiteral("Skipping Up: folder already walked")).size(), 1);
}

} // namespace
