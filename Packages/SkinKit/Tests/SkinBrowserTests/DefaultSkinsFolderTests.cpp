// The default skins folder: its place, making sure it exists, and whether it holds skins.
#include "SkinBrowser/DefaultSkinsFolder.h"
#include "SkinBrowser/SkinsFolderError.h"

#include "SkinLibraryTestSupport/SkinsFolderBuilder.h"

#include "TestSupport/TemporaryFolder.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using SkinBrowser::DefaultSkinsFolder;
using SkinBrowser::SkinsFolderError;
using SkinLibraryTestSupport::SkinsFolderBuilder;

namespace {

TEST(DefaultSkinsFolder, URLIsBelowTheHomeFolder)
{
    EXPECT_EQ(DefaultSkinsFolder::relativePath, QLatin1String("Tavlen/Skins"));
    // relativePath is joined under the home folder. A home given with or without a trailing slash
    // yields the same path, with no doubled slash.
    EXPECT_EQ(DefaultSkinsFolder::url(QStringLiteral("/home/u")), QStringLiteral("/home/u/Tavlen/Skins"));
    EXPECT_EQ(DefaultSkinsFolder::url(QStringLiteral("/home/u/")), QStringLiteral("/home/u/Tavlen/Skins"));
    // No file access: a home that does not exist is fine.
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/home/u")));
}

TEST(DefaultSkinsFolder, EnsureCreatesMissingParentsAndKeepsAFolder)
{
    TestSupport::TemporaryFolder temporary;
    const QString path = temporary.filePath(QStringLiteral("home/Tavlen/Skins"));
    // ensure returns the path it was given once the folder exists, creating the missing home and
    // parent folders along the way.
    EXPECT_EQ(DefaultSkinsFolder::ensure(path), path);
    EXPECT_TRUE(QFileInfo(path).isDir());

    // A second ensure on an existing folder must leave its content alone: the file written here
    // reads back unchanged.
    SkinsFolderBuilder(path).file(QStringLiteral("kept.wsz"), QByteArray("kept"));
    EXPECT_EQ(DefaultSkinsFolder::ensure(path), path);
    EXPECT_EQ(temporary.read(QStringLiteral("home/Tavlen/Skins/kept.wsz")), QByteArray("kept"));

    // A link to a folder is a folder.
    SkinsFolderBuilder(temporary.path()).link(QStringLiteral("linked"), path);
    EXPECT_EQ(DefaultSkinsFolder::ensure(temporary.filePath(QStringLiteral("linked"))),
              temporary.filePath(QStringLiteral("linked")));
}

TEST(DefaultSkinsFolder, EnsureRefusesWhatIsNotAFolderAndLeavesIt)
{
    TestSupport::TemporaryFolder temporary;
    // The 15 bytes include a newline and two non-text bytes. The exact read-back later proves
    // ensure neither replaced nor truncated the file.
    const QString file = temporary.write(QStringLiteral("Skins"), QByteArray("not a folder\n\x01\xff", 15));
    try {
        DefaultSkinsFolder::ensure(file);
        FAIL() << "a plain file was accepted";
    } catch (const SkinsFolderError& error) {
        EXPECT_EQ(error.kind, SkinsFolderError::Kind::notAFolder);
        // The description quotes the path in curly quotation marks.
        EXPECT_EQ(error.description(), QStringLiteral("\u201C") + file + QStringLiteral("\u201D exists and is not a folder."));
    }
    EXPECT_EQ(temporary.read(QStringLiteral("Skins")), QByteArray("not a folder\n\x01\xff", 15));

    // A link whose target is missing is refused too. ensure must neither remove the link nor
    // create its target.
    SkinsFolderBuilder(temporary.path()).link(QStringLiteral("Dangling"), temporary.filePath(QStringLiteral("nowhere")));
    const QString dangling = temporary.filePath(QStringLiteral("Dangling"));
    EXPECT_THROW(DefaultSkinsFolder::ensure(dangling), SkinsFolderError);
    EXPECT_TRUE(QFileInfo(dangling).isSymLink());
    EXPECT_FALSE(QFileInfo::exists(temporary.filePath(QStringLiteral("nowhere"))));
}

TEST(DefaultSkinsFolder, EnsureReportsWhyItCouldNotCreate)
{
    TestSupport::TemporaryFolder temporary;
    temporary.write(QStringLiteral("file"), QByteArray("x"));
    const QString below = temporary.filePath(QStringLiteral("file/Tavlen/Skins"));
    // A plain file partway along the path makes creation fail. This is reported as cannotCreate,
    // with a non-empty reason appended to the description.
    try {
        DefaultSkinsFolder::ensure(below);
        FAIL() << "a folder below a file was created";
    } catch (const SkinsFolderError& error) {
        EXPECT_EQ(error.kind, SkinsFolderError::Kind::cannotCreate);
        EXPECT_FALSE(error.reason().isEmpty());
        EXPECT_TRUE(error.description().startsWith(QStringLiteral("The folder \u201C") + below +
                                                   QStringLiteral("\u201D could not be created: ")));
    }
}

TEST(DefaultSkinsFolder, HasNoSkins)
{
    TestSupport::TemporaryFolder temporary;
    SkinsFolderBuilder layout(temporary.path());
    // Nested holds an upper-case .WSZ two levels down, Hidden holds only a dot file, and Other
    // holds no skin file. The checks show the search goes into subfolders, matches the extension
    // without case, and does not count the dot file.
    layout.file(QStringLiteral("Nested/sub/X.WSZ")).file(QStringLiteral("Hidden/.hidden.wsz"))
        .file(QStringLiteral("Other/readme.txt"));
    EXPECT_FALSE(DefaultSkinsFolder::hasNoSkins(layout.path(QStringLiteral("Nested"))));
    EXPECT_TRUE(DefaultSkinsFolder::hasNoSkins(layout.path(QStringLiteral("Hidden"))));
    EXPECT_TRUE(DefaultSkinsFolder::hasNoSkins(layout.path(QStringLiteral("Other"))));
    // A missing folder and a path that names a plain file both count as holding no skins.
    EXPECT_TRUE(DefaultSkinsFolder::hasNoSkins(layout.path(QStringLiteral("Missing"))));
    EXPECT_TRUE(DefaultSkinsFolder::hasNoSkins(layout.path(QStringLiteral("Other/readme.txt"))));
    // Under root the removed permissions would not stop the read, so the check is skipped.
    // Afterwards the permissions are restored so the folder is readable again.
    if (::geteuid() != 0) {
        // An unreadable folder counts as holding none (root reads it anyway).
        ASSERT_EQ(::chmod(QFile::encodeName(layout.path(QStringLiteral("Nested"))).constData(), 0), 0);
        EXPECT_TRUE(DefaultSkinsFolder::hasNoSkins(layout.path(QStringLiteral("Nested"))));
        ::chmod(QFile::encodeName(layout.path(QStringLiteral("Nested"))).constData(), 0755);
    }
}

} // namespace
