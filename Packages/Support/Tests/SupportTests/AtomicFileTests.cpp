/*
 * Tests AtomicFile::write: replacing contents, creating missing folders, error kinds and their
 * text, and the permissions of the result. A failed write must leave the old bytes in place and no
 * temporary file behind. Failures are forced by a process-wide file size limit, which binds root
 * as well, or by a read-only folder, a directory at the target path, or a plain file where a
 * folder must be. Each test works in its own TemporaryFolder.
 */
#include "Support/AtomicFile.h"
#include "TestSupport/TemporaryFolder.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

using Support::AtomicFile;
using Support::AtomicFileError;
using TestSupport::TemporaryFolder;

namespace {

// Limits the size of any file this process writes (RLIMIT_FSIZE), which holds for root too:
// a write past it fails with EFBIG instead of raising SIGXFSZ, while the limit lasts.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &previous_);
        // SIGXFSZ is ignored before the limit takes effect, so an oversized write returns EFBIG
        // instead of ending the test process.
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        // Starts from the current limits so only the soft limit changes and the hard limit stays
        // as it was.
        rlimit limited = previous_;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    // Runs when the try block unwinds, so the limit is gone before the catch handler and the
    // checks read files back.
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }

private:
    rlimit previous_{};
    void (*previousHandler_)(int) = nullptr;
};

QStringList filesIn(const QString& folder)
{
    // Hidden and Dirs are included so a leftover dot-file or temporary folder would show up in the
    // listing.
    return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
}

} // namespace

TEST(AtomicFile, writesAndReplacesAndCreatesFolders)
{
    TemporaryFolder folder;
    const QString path = folder.filePath(QStringLiteral("a/b/queue.json"));
    AtomicFile::write(path, "first");
    AtomicFile::write(path, "second");
    EXPECT_EQ(folder.read(QStringLiteral("a/b/queue.json")), QByteArray("second"));
    // A single entry shows the successful replace left no temporary file beside the target.
    EXPECT_EQ(filesIn(folder.filePath(QStringLiteral("a/b"))), QStringList{QStringLiteral("queue.json")});
}

TEST(AtomicFile, failedWriteLeavesOldBytesIntactAndNoTemporaryFile)
{
    TemporaryFolder folder;
    const QByteArray old("old bytes");
    const QString path = folder.write(QStringLiteral("state.json"), old);
    try {
        // With a 4-byte limit, the 64 KiB write cannot complete.
        FileSizeLimit limit(4);
        AtomicFile::write(path, QByteArray(64 * 1024, 'n'));
        FAIL() << "expected an error";
    } catch (const AtomicFileError& error) {
        EXPECT_EQ(error.kind, AtomicFileError::Kind::writeFailed);
        EXPECT_TRUE(error.description().contains(path));
    }
    EXPECT_EQ(folder.read(QStringLiteral("state.json")), old);
    // Only the original file remains: the partial temporary file was removed.
    EXPECT_EQ(filesIn(folder.path()), QStringList{QStringLiteral("state.json")});
}

TEST(AtomicFile, targetThatCannotBeReplacedIsAClearErrorAndStaysAsItWas)
{
    TemporaryFolder folder;
    // The target path is a directory with a file inside; the write must throw without touching
    // that directory or leaving anything next to it.
    const QString path = folder.filePath(QStringLiteral("occupied"));
    folder.write(QStringLiteral("occupied/inside.json"), "kept");
    EXPECT_THROW(AtomicFile::write(path, "new bytes"), AtomicFileError);
    EXPECT_EQ(folder.read(QStringLiteral("occupied/inside.json")), QByteArray("kept"));
    EXPECT_EQ(filesIn(folder.path()), QStringList{QStringLiteral("occupied")});
}

TEST(AtomicFile, unwritableFolderLeavesOldBytesIntact)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root ignores folder permissions; the file size limit case covers root";
    TemporaryFolder folder;
    const QString path = folder.write(QStringLiteral("locked/state.json"), "old bytes");
    // Read and execute only: the old file stays readable, but nothing can be created in the
    // folder, so the write fails as notWritable.
    QFile::setPermissions(folder.filePath(QStringLiteral("locked")),
                          QFile::ReadOwner | QFile::ExeOwner);
    try {
        AtomicFile::write(path, "new bytes");
        FAIL() << "expected an error";
    } catch (const AtomicFileError& error) {
        EXPECT_EQ(error.kind, AtomicFileError::Kind::notWritable);
        EXPECT_TRUE(error.description().contains(path));
    }
    // Gives the owner write permission back, leaving the folder as it was made.
    QFile::setPermissions(folder.filePath(QStringLiteral("locked")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(folder.read(QStringLiteral("locked/state.json")), QByteArray("old bytes"));
}

TEST(AtomicFile, folderThatIsAFileIsAClearError)
{
    TemporaryFolder folder;
    folder.write(QStringLiteral("plain"), "x");
    try {
        // "plain" is a regular file, so the folder "plain" cannot be created; the error is
        // folderNotCreated and the file keeps its byte.
        AtomicFile::write(folder.filePath(QStringLiteral("plain/inside.json")), "y");
        FAIL() << "expected an error";
    } catch (const AtomicFileError& error) {
        EXPECT_EQ(error.kind, AtomicFileError::Kind::folderNotCreated);
    }
    EXPECT_EQ(folder.read(QStringLiteral("plain")), QByteArray("x"));
}

TEST(AtomicFile, aWriteCutShortByTheFileSystemGivesTheSystemsReason)
{
    // A disk that fills partway: the first write() takes what fits, the next one fails. Whether
    // the bytes leave at once (large) or only at the commit (small, buffered), the reason is the
    // system's sentence for the error, never "Unknown error".
    const QString systemReason = qt_error_string(EFBIG);
    // 100 bytes stays in the write buffer until the commit, while 64 KiB is written through at
    // once; both must report EFBIG's text.
    for (const qsizetype size : {qsizetype(100), qsizetype(64 * 1024)}) {
        TemporaryFolder folder;
        const QString path = folder.filePath(QStringLiteral("state.json"));
        try {
            FileSizeLimit limit(4);
            AtomicFile::write(path, QByteArray(size, 'n'));
            FAIL() << "expected an error for " << size << " bytes";
        } catch (const AtomicFileError& error) {
            EXPECT_EQ(error.kind, AtomicFileError::Kind::writeFailed);
            EXPECT_EQ(error.reason, systemReason) << size << " bytes";
        }
        // The target did not exist before, so an empty folder means no partial target and no
        // temporary file.
        EXPECT_TRUE(filesIn(folder.path()).isEmpty());
    }
}

TEST(AtomicFile, givenPermissionsAreTheNewFilesAndReplaceTheOldOnes)
{
    TemporaryFolder folder;
    const QString path = folder.write(QStringLiteral("playlist.html"), "old");
    // The old file is group- and other-readable; the write must set exactly owner-only, not add it
    // to the old bits.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    const QFileDevice::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner;
    AtomicFile::write(path, "private", ownerOnly);
    EXPECT_EQ(folder.read(QStringLiteral("playlist.html")), QByteArray("private"));
    // The mask keeps the nine Unix bits, dropping the ReadUser-style flags QFile::permissions also
    // reports.
    const QFileDevice::Permissions unix = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                          | QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup
                                          | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    EXPECT_EQ(QFile::permissions(path) & unix, ownerOnly);

    // A new file in a folder that does not exist yet also gets the given permissions.
    const QString fresh = folder.filePath(QStringLiteral("new/secret.json"));
    AtomicFile::write(fresh, "{}", ownerOnly);
    EXPECT_EQ(QFile::permissions(fresh) & unix, ownerOnly);
}
