/*
 * Tests the on-disk layer beneath the thumbnail cache on real temporary folders. It covers how
 * files are named under a version folder, what prepare deletes and keeps, and how sweep trims old
 * PNGs by modification time. It also covers how write, readPNG and failure markers behave,
 * including when the folder is missing or blocked by a file. Two helpers list a folder's entries,
 * hidden ones included, and produce a PNG of the fake renderer's red image.
 */
#include "SkinLibrary/Thumbnails/ThumbnailStore.h"
#include "SkinLibraryTestSupport/FakeRender.h"
#include "SkinLibraryTestSupport/SkinsFolderBuilder.h"

#include "SkinKit/Rendering/PNGWriter.h"
#include "Support/UserFacingError.h"
#include "TestSupport/TemporaryFolder.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <ctime>

using namespace SkinLibrary;
using SkinLibraryTestSupport::FakeRender;
using SkinLibraryTestSupport::SkinsFolderBuilder;

namespace {

QStringList thumbnailStoreEntries(const QString& folder)
{
    // Hidden and system entries are included and the result is sorted, so dot-files and staged
    // temporaries show up in comparisons.
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

QByteArray thumbnailStorePNG()
{
    return *SkinKit::PNGWriter::data(FakeRender::image(Qt::red));
}

} // namespace

TEST(ThumbnailStore, NamesFilesByHashInTheVersionFolder)
{
    // The layout is root/r<version>/<hash>-275x116, with .png for images and .failed for markers.
    const ThumbnailStore store("/cache/SkinThumbnails", 2);
    EXPECT_EQ(store.url("abc"), "/cache/SkinThumbnails/r2/abc-275x116.png");
    EXPECT_EQ(store.markerURL("abc"), "/cache/SkinThumbnails/r2/abc-275x116.failed");
}

TEST(ThumbnailStore, PrepareKeepsTheVersionFolderAndHiddenEntriesAndDeletesOtherVersions)
{
    TestSupport::TemporaryFolder temporary;
    SkinsFolderBuilder root(temporary.filePath("thumbs"));
    root.folder("r1").file("r1/x-275x116.png").folder("r2").file("r3").file("readme.txt").file(".hidden");
    const ThumbnailStore store(root.root(), 2);

    // Three entries are deleted: the r1 folder, the stray r3 file and readme.txt. The current r2
    // and the hidden entry are kept.
    EXPECT_EQ(store.prepare(), 3);
    EXPECT_EQ(thumbnailStoreEntries(root.root()), (QStringList{".hidden", "r2"})); // readme.txt begins with "r" too

    // A missing root is created together with its r2 folder, and nothing is reported removed.
    const ThumbnailStore fresh(temporary.filePath("missing/thumbs"), 2);
    EXPECT_EQ(fresh.prepare(), 0);
    EXPECT_TRUE(QFileInfo(temporary.filePath("missing/thumbs/r2")).isDir());
}

TEST(ThumbnailStore, PrepareDeletesStagedWritesLeftForAnHour)
{
    TestSupport::TemporaryFolder temporary;
    SkinsFolderBuilder root(temporary.filePath("thumbs"));
    const QString hash(64, u'a');
    root.file("r2/." + hash + "-275x116.png.1a2b.tmp").file("r2/." + hash + "-275x116.png.3c4d.tmp");
    root.file("r2/" + hash + "-275x116.png").file("r2/" + hash + "-275x116.failed");
    const qint64 twoHoursAgo = static_cast<qint64>(time(nullptr)) - 7200;
    root.setTime("r2/." + hash + "-275x116.png.1a2b.tmp", twoHoursAgo, 0);
    root.setTime("r2/" + hash + "-275x116.png", twoHoursAgo, 0);
    root.setTime("r2/" + hash + "-275x116.failed", twoHoursAgo, 0);

    // Only the staged .tmp file that is two hours old goes; the fresh staged file and the equally
    // old PNG and marker stay. Such deletions do not count in prepare's result, which stays 0.
    EXPECT_EQ(ThumbnailStore(root.root(), 2).prepare(), 0);

    EXPECT_EQ(thumbnailStoreEntries(root.path("r2")),
              (QStringList{"." + hash + "-275x116.png.3c4d.tmp", hash + "-275x116.failed", hash + "-275x116.png"}));
}

TEST(ThumbnailStore, SweepsTheOldestPNGsToThreeQuartersOfTheLimit)
{
    struct Case {
        const char* id;
        qint64 limit;
        ThumbnailStore::SweepResult expected;
        int oldestKept;
    };
    // Ten 200-byte PNGs make 2000 bytes; the .failed and other files are not counted. At a 1000
    // limit the target is 750, so the oldest are removed until 2000 - 200k <= 750, giving k = 7
    // and leaving 600. A 1003 limit gives about 752, still seven. Exactly 2000 is not over a 2000
    // limit.
    const Case cases[] = {
        {"at the limit", 2000, {0, 2000}, 0},
        {"limit 1000", 1000, {7, 600}, 7},
        {"limit 1003", 1003, {7, 600}, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        TestSupport::TemporaryFolder temporary;
        SkinsFolderBuilder root(temporary.filePath("thumbs"));
        for (int i = 0; i < 10; ++i) {
            const QString name = QStringLiteral("r2/%1-275x116.png").arg(i);
            // (i * 7) % 10 takes each value from 0 to 9 once, so modification times follow a
            // shuffled order whose age rank is that value.
            root.file(name, QByteArray(200, 'p')).setTime(name, 1700000000 + (i * 7) % 10, 0);
        }
        root.file("r2/big-275x116.failed", QByteArray(5000, 'm')).file("r2/other.dat", QByteArray(5000, 'o'));

        EXPECT_EQ(ThumbnailStore(root.root(), 2).sweep(c.limit), c.expected);

        QStringList kept;
        for (int i = 0; i < 10; ++i) {
            if (QFileInfo::exists(root.path(QStringLiteral("r2/%1-275x116.png").arg(i))))
                kept.append(QString::number((i * 7) % 10)); // its age rank
        }
        kept.sort();
        EXPECT_EQ(kept.size(), 10 - c.expected.removed);
        if (!kept.isEmpty()) {
            EXPECT_EQ(kept.first().toInt(), c.oldestKept);
        }
        EXPECT_TRUE(QFileInfo::exists(root.path("r2/big-275x116.failed")));
        EXPECT_TRUE(QFileInfo::exists(root.path("r2/other.dat")));
    }
}

TEST(ThumbnailStore, WritesReadBackAndSurviveRemoveAll)
{
    TestSupport::TemporaryFolder temporary;
    const ThumbnailStore store(temporary.filePath("thumbs"), 2);
    const QString hash(64, u'b');

    store.removeAll(); // nothing there: fine
    store.write(thumbnailStorePNG(), hash); // no folder yet: made on the retry
    store.removeAll();
    EXPECT_FALSE(QFileInfo::exists(store.root()));
    store.write(thumbnailStorePNG(), hash);

    // The image reads back as premultiplied ARGB32 at thumbnail size in the fake's red.
    const QImage image = store.readPNG(hash);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(275, 116));
    EXPECT_EQ(image.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(image.pixel(0, 0), QColor(Qt::red).rgb());
    // Only the final PNG remains, so the staged temporary was renamed away.
    EXPECT_EQ(thumbnailStoreEntries(store.versionFolder()), QStringList{hash + "-275x116.png"}); // nothing staged left

    // Markers are empty files; only their existence matters.
    store.writeFailedMarker(hash);
    EXPECT_EQ(QFileInfo(store.markerURL(hash)).size(), 0);
}

// readPNG returns a null image both for a missing file and for bytes that do not decode.
TEST(ThumbnailStore, ReadsNothingFromAMissingOrNonImageFile)
{
    TestSupport::TemporaryFolder temporary;
    const ThumbnailStore store(temporary.filePath("thumbs"), 2);
    store.prepare();
    EXPECT_TRUE(store.readPNG(QString(64, u'c')).isNull());
    store.write("not an image at all", QString(64, u'd'));
    EXPECT_TRUE(store.readPNG(QString(64, u'd')).isNull());
}

TEST(ThumbnailStore, AWriteIntoAFileWhereTheFolderShouldBeThrows)
{
    TestSupport::TemporaryFolder temporary;
    SkinsFolderBuilder root(temporary.filePath("thumbs"));
    root.file("r2", "a file, not a folder");
    const ThumbnailStore store(root.root(), 2);
    // With r2 a plain file, write throws a user-facing error, while writing a marker there fails
    // silently.
    EXPECT_THROW(store.write(thumbnailStorePNG(), QString(64, u'e')), Support::UserFacingError);
    store.writeFailedMarker(QString(64, u'e')); // reports nothing
}
