/*
 * Tests FolderScanner::list on real folders built with SkinsFolderBuilder inside a temporary
 * folder. The tests cover which entries are listed and in what order, whether the spelling of the
 * root path changes the result, how a file, a missing path and an unreadable subfolder are
 * handled, and what each stamp carries. Most checks compare the root-relative paths of the
 * returned stamps; one also counts logged warnings.
 */
#include "SkinLibrary/FolderScanner.h"
#include "SkinLibrary/SkinLibraryError.h"
#include "SkinLibraryTestSupport/SkinsFolderBuilder.h"

#include "TestSupport/LogCapture.h"
#include "TestSupport/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace SkinLibrary;
using SkinLibraryTestSupport::SkinsFolderBuilder;

namespace {

// Keeps the scanner's order, so each comparison checks the sorting as well as the set of paths.
QStringList folderScanPaths(const QList<FileStamp>& stamps)
{
    QStringList paths;
    for (const FileStamp& stamp : stamps)
        paths.append(stamp.path);
    return paths;
}

// Lower case only; X.WSZ appearing in the first test's result shows the extension match ignores
// case.
const QSet<QString> folderScanWsz{QStringLiteral("wsz")};

} // namespace

TEST(FolderScanner, ListsArchivesSortedAndLeavesOutHiddenLinkedAndSpecialEntries)
{
    TestSupport::TemporaryFolder temporary;
    SkinsFolderBuilder folder(temporary.filePath("skins"));
    folder.scannerLayout();
    TestSupport::LogCapture log;

    const QStringList paths = folderScanPaths(FolderScanner::list(folder.root(), folderScanWsz));
    // Removed straight after listing, because the temporary folder's clean-up cannot name this
    // file.
    folder.removeRawNamedFile("bad\xff.wsz");

    // Code-unit order puts capitals before lower case ("B" < "C" < "X" < "a"), and "Classic/Deep"
    // before "Classic/x". The hidden entries, both links, the FIFO, x.wsz.txt and the raw name are
    // all left out.
    EXPECT_EQ(paths, (QStringList{"B.wsz", "Classic/Deep/y.wsz", "Classic/x.wsz", "X.WSZ", "a.wsz"}));
    int warnings = 0;
    for (const QString& line : log.lines()) {
        if (line.contains("not valid UTF-8")) {
            ++warnings;
            // The log writes the raw byte as the text \xff; the C++ literal here escapes its
            // backslash to match that text.
            EXPECT_TRUE(line.contains("bad\\xff.wsz")) << line.toStdString();
        }
    }
    // Only the raw name is invalid UTF-8, so exactly one line may mention it.
    EXPECT_EQ(warnings, 1);
}

TEST(FolderScanner, ARootReachedThroughALinkGivesTheSamePaths)
{
    TestSupport::TemporaryFolder temporary;
    SkinsFolderBuilder folder(temporary.filePath("skins"));
    folder.file("Classic/x.wsz").file("b.wsz");
    SkinsFolderBuilder outside(temporary.path());
    outside.link("via-link", "skins");

    const QStringList direct = folderScanPaths(FolderScanner::list(folder.root(), folderScanWsz));
    const QStringList linked = folderScanPaths(FolderScanner::list(temporary.filePath("via-link"), folderScanWsz));
    // "skins/./Classic/.." names the same folder as "skins", just as the link does, and the paths
    // stay relative to that folder.
    const QStringList dotted = folderScanPaths(FolderScanner::list(temporary.filePath("skins/./Classic/.."), folderScanWsz));

    EXPECT_EQ(direct, (QStringList{"Classic/x.wsz", "b.wsz"}));
    EXPECT_EQ(linked, direct);
    EXPECT_EQ(dotted, direct);
}

TEST(FolderScanner, AnEmptyFolderGivesNothingAndAFileOrMissingPathIsNotAFolder)
{
    TestSupport::TemporaryFolder temporary;
    SkinsFolderBuilder folder(temporary.filePath("skins"));
    EXPECT_TRUE(FolderScanner::list(folder.root(), folderScanWsz).isEmpty());

    folder.file("a.wsz");
    // A regular file and a missing path must both produce the same error kind and description.
    for (const QString& path : {folder.path("a.wsz"), temporary.filePath("missing")}) {
        try {
            FolderScanner::list(path, folderScanWsz);
            ADD_FAILURE() << "listed " << path.toStdString();
        } catch (const SkinLibraryError& error) {
            EXPECT_EQ(error.kind, SkinLibraryError::Kind::folderUnreadable);
            EXPECT_EQ(error.description(), "The skins folder cannot be read: not a folder");
        }
    }
}

TEST(FolderScanner, AnUnreadableSubfolderIsPassedOver)
{
    // Mode 0 does not stop the root user, so the test would list b.wsz and fail.
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads every folder";
    TestSupport::TemporaryFolder temporary;
    SkinsFolderBuilder folder(temporary.filePath("skins"));
    folder.file("a.wsz").file("Locked/b.wsz");
    chmod(QFile::encodeName(folder.path("Locked")).constData(), 0);

    const QStringList paths = folderScanPaths(FolderScanner::list(folder.root(), folderScanWsz));

    // Access is restored before the expectation so the temporary folder can still be deleted.
    chmod(QFile::encodeName(folder.path("Locked")).constData(), 0755);
    EXPECT_EQ(paths, QStringList{"a.wsz"});
}

TEST(FolderScanner, StampsCarrySizeAndTheNanosecondTimeAsOneDouble)
{
    TestSupport::TemporaryFolder temporary;
    SkinsFolderBuilder folder(temporary.filePath("skins"));
    folder.file("a.wsz", QByteArray(1234, 'x')).setTime("a.wsz", 1700000000, 123456789);

    const QList<FileStamp> stamps = FolderScanner::list(folder.root(), folderScanWsz);

    ASSERT_EQ(stamps.size(), 1);
    EXPECT_EQ(stamps[0].size, 1234);
    // Seconds plus nanoseconds / 1e9, summed in double: 1700000000 + 0.123456789. At this size a
    // double resolves about 2.4e-7 s, so the sum carries only part of the nanoseconds.
    EXPECT_EQ(stamps[0].mtime, 1700000000.0 + 123456789 / 1e9);
}
