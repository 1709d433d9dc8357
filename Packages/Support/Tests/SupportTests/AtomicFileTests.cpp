#include "Support/AtomicFile.h"
#include "TestSupport/TemporaryFolder.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <unistd.h>

using Support::AtomicFile;
using Support::AtomicFileError;
using TestSupport::TemporaryFolder;

TEST(AtomicFile, writesAndReplacesAndCreatesFolders)
{
    TemporaryFolder folder;
    const QString path = folder.filePath(QStringLiteral("a/b/queue.json"));
    AtomicFile::write(path, "first");
    AtomicFile::write(path, "second");
    EXPECT_EQ(folder.read(QStringLiteral("a/b/queue.json")), QByteArray("second"));
    EXPECT_EQ(QDir(folder.filePath(QStringLiteral("a/b"))).entryList(QDir::Files),
              QStringList{QStringLiteral("queue.json")});
}

TEST(AtomicFile, failedWriteLeavesOldBytesIntact)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root ignores folder permissions";
    TemporaryFolder folder;
    const QString path = folder.write(QStringLiteral("locked/state.json"), "old bytes");
    QFile::setPermissions(folder.filePath(QStringLiteral("locked")),
                          QFile::ReadOwner | QFile::ExeOwner);
    try {
        AtomicFile::write(path, "new bytes");
        FAIL() << "expected an error";
    } catch (const AtomicFileError& error) {
        EXPECT_EQ(error.kind, AtomicFileError::Kind::notWritable);
        EXPECT_TRUE(error.description().contains(path));
    }
    QFile::setPermissions(folder.filePath(QStringLiteral("locked")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(folder.read(QStringLiteral("locked/state.json")), QByteArray("old bytes"));
}

TEST(AtomicFile, folderThatIsAFileIsAClearError)
{
    TemporaryFolder folder;
    folder.write(QStringLiteral("plain"), "x");
    try {
        AtomicFile::write(folder.filePath(QStringLiteral("plain/inside.json")), "y");
        FAIL() << "expected an error";
    } catch (const AtomicFileError& error) {
        EXPECT_EQ(error.kind, AtomicFileError::Kind::folderNotCreated);
    }
    EXPECT_EQ(folder.read(QStringLiteral("plain")), QByteArray("x"));
}
