/*
 * Exercises CorpusListing::scan, md5Hex and files on real temporary folders. scan takes a root
 * folder and returns entries whose path is relative to that root. The tests check which names
 * count as archives, the order they come back in, how symbolic links are followed or dropped, and
 * that names which are not valid UTF-8 are logged and left out. files then turns scanned entries
 * into CorpusFile values with a digest and a size. A file removed between scan and files still
 * appears, hashed by its relative path with size 0.
 */
#include "SkinKit/Tooling/CorpusListing.h"
#include "TestSupport/LogCapture.h"
#include "TestSupport/TemporaryFolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace SkinKit;
using TestSupport::TemporaryFolder;

namespace {

// Reduces entries to their relative paths, in scan's order, so expectations can be written as
// plain string lists.
QStringList pathsOf(const QList<CorpusListing::Entry>& entries)
{
    QStringList paths;
    for (const CorpusListing::Entry& entry : entries)
        paths.append(entry.path);
    return paths;
}

// Shorthand for scanning a root and keeping only the relative paths.
QStringList scanPaths(const QString& root)
{
    return pathsOf(CorpusListing::scan(root));
}

// Creates a symbolic link at linkPath pointing to target, making the parent folders first because
// symlink does not create them. The target need not exist, which the broken-link case relies on.
// ASSERT_EQ in a void helper only returns from the helper, so the calling test keeps running after
// a failure.
void link(const QString& target, const QString& linkPath)
{
    QDir().mkpath(QFileInfo(linkPath).absolutePath());
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(linkPath).constData()), 0);
}

} // namespace

// Extension matching ignores case (.WSZ, .Zip) and needs the name to end in the extension:
// "a.wsz.bak" ends in .bak, and a file named just "wsz" has no dot. Hidden files and anything
// under a hidden folder such as .git are skipped. A folder whose own name ends in .wsz is still
// walked into. A root that does not exist yields an empty list rather than an error.
TEST(CorpusListing, ListsArchivesByExtensionSkippingHiddenEntries)
{
    TemporaryFolder corpus;
    for (const char* name : {"Skin.WSZ", "a.Zip", "deep/er/b.wsz", "a.wsz.bak", "readme.txt", ".hidden.wsz",
                             ".git/objects/c.wsz", "x.wsz/inner.wsz", "wsz"})
        corpus.write(name, name);
    EXPECT_EQ(scanPaths(corpus.path()), (QStringList {"Skin.WSZ", "a.Zip", "deep/er/b.wsz", "x.wsz/inner.wsz"}));
    EXPECT_TRUE(scanPaths(corpus.filePath("missing")).isEmpty());
}

// The expected order compares code points. Upper-case ASCII comes before lower-case. "a.wsz"
// precedes "a/c.wsz" because '.' (0x2E) is below '/' (0x2F), and "skins.zip" precedes
// "skins/x.wsz" for the same reason. The fullwidth A (U+FF21) precedes the emoji (U+1F600) even
// though the emoji's first UTF-16 unit, 0xD83D, is smaller, so whole scalars are compared rather
// than UTF-16 units.
TEST(CorpusListing, SortsByUnicodeScalarsAfterComposition)
{
    TemporaryFolder corpus;
    for (const char* name : {"b.wsz", "A.wsz", "a/c.wsz", "a.wsz", "skins/x.wsz", "skins.zip", "B.wsz"})
        corpus.write(name, "x");
    const QString fullwidthA = QString(QChar(0xFF21)) + ".wsz";
    const QString grinning = QString::fromUcs4(U"\U0001F600") + ".wsz";
    corpus.write(grinning, "x");
    corpus.write(fullwidthA, "x");
    EXPECT_EQ(scanPaths(corpus.path()), (QStringList {"A.wsz", "B.wsz", "a.wsz", "a/c.wsz", "b.wsz", "skins.zip",
                                                      "skins/x.wsz", fullwidthA, grinning}));
}

// The root is given through a linked folder with a trailing slash, yet paths stay relative to it
// and carry no "linked" or "real" prefix.
TEST(CorpusListing, RootReachedThroughALinkGivesRelativePaths)
{
    TemporaryFolder place;
    place.write("real/corpus/one.wsz", "1");
    place.write("real/corpus/sub/two.wsz", "2");
    link(place.filePath("real"), place.filePath("linked"));
    const QList<CorpusListing::Entry> entries = CorpusListing::scan(place.filePath("linked/corpus/"));
    EXPECT_EQ(pathsOf(entries), (QStringList {"one.wsz", "sub/two.wsz"}));
    // url names a file that exists on disk, so an entry can be opened directly.
    EXPECT_TRUE(QFileInfo::exists(entries.at(1).url));
}

// Five paths are expected. alias.wsz is dropped because its target real.wsz is already listed, and
// folder-link is dropped because it reaches folder, which is already walked. one/x.wsz and
// two/x.wsz lead outside the corpus to different files with the same name, so each is kept under
// its own link path. broken.wsz points nowhere, and dir.wsz links to a folder that is neither
// listed nor walked.
TEST(CorpusListing, ListsEachSkinOnceAndKeepsLinksOutOfTheCorpusApart)
{
    TemporaryFolder place;
    place.write("corpus/real.wsz", "r");
    place.write("corpus/x.wsz", "top");
    place.write("corpus/folder/in.wsz", "f");
    place.write("outside/a/x.wsz", "a");
    place.write("outside/b/x.wsz", "b");
    link(place.filePath("corpus/real.wsz"), place.filePath("corpus/alias.wsz"));
    link(place.filePath("corpus/folder"), place.filePath("corpus/folder-link"));
    link(place.filePath("outside/a/x.wsz"), place.filePath("corpus/one/x.wsz"));
    link(place.filePath("outside/b/x.wsz"), place.filePath("corpus/two/x.wsz"));
    link(place.filePath("nowhere.wsz"), place.filePath("corpus/broken.wsz"));
    link(place.filePath("outside"), place.filePath("corpus/dir.wsz"));
    EXPECT_EQ(scanPaths(place.filePath("corpus")),
              (QStringList {"folder/in.wsz", "one/x.wsz", "real.wsz", "two/x.wsz", "x.wsz"}));
}

// Raw POSIX calls create names from bytes that are not valid UTF-8. Both a bad file and a folder
// with a bad name are left out, along with everything inside that folder. Each is logged after the
// root path, with the invalid byte shown as a \x escape.
TEST(CorpusListing, LeavesOutNamesThatAreNotUtf8)
{
    TemporaryFolder corpus;
    corpus.write("sub/good.wsz", "g");
    const QByteArray root = QFile::encodeName(corpus.path());
    const QByteArray badFile = root + "/sub/bad\xff.wsz";
    const QByteArray badFolder = root + "/f\xfe";
    const QByteArray inBadFolder = badFolder + "/x.wsz";
    ASSERT_EQ(::mkdir(badFolder.constData(), 0755), 0);
    for (const QByteArray& path : {badFile, inBadFolder}) {
        const int fd = ::open(path.constData(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }

    TestSupport::LogCapture log;
    EXPECT_EQ(scanPaths(corpus.path()), QStringList {"sub/good.wsz"});
    // On failure, prints the captured log lines to show what was logged instead.
    EXPECT_TRUE(log.contains("archive whose name is not UTF-8: " + corpus.path() + "/sub/bad\\xff.wsz"))
        << log.lines().join('\n').toStdString();
    EXPECT_TRUE(log.contains("folder whose name is not UTF-8: " + corpus.path() + "/f\\xfe"));

    // QTemporaryDir cannot remove what it cannot name.
    ::unlink(badFile.constData());
    ::unlink(inBadFolder.constData());
    ::rmdir(badFolder.constData());
}

// md5Hex gives lower-case hex for a readable file and nullopt for a missing one. The second file
// is removed after scan but before files, so files cannot read it. It falls back to the MD5 of its
// relative path text with size 0, while abc.wsz keeps its content digest and its byte size of 3.
TEST(CorpusListing, HashesFilesAndFallsBackToThePathForUnreadableOnes)
{
    TemporaryFolder corpus;
    corpus.write("abc.wsz", "abc");
    corpus.write("gone/x.wsz", "will be removed");
    EXPECT_EQ(CorpusListing::md5Hex(corpus.filePath("abc.wsz")), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(CorpusListing::md5Hex(corpus.filePath("none.wsz")), std::nullopt);

    const QList<CorpusListing::Entry> entries = CorpusListing::scan(corpus.path());
    ASSERT_TRUE(QFile::remove(corpus.filePath("gone/x.wsz")));
    const QList<CorpusFile> files = CorpusListing::files(entries);
    const QString pathMd5 =
        QString::fromLatin1(QCryptographicHash::hash("gone/x.wsz", QCryptographicHash::Md5).toHex());
    EXPECT_EQ(files, (QList<CorpusFile> {{"abc.wsz", "900150983cd24fb0d6963f7d28e17f72", 3}, {"gone/x.wsz", pathMd5, 0}}));
}
