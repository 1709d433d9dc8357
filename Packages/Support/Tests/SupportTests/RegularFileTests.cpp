/*
 * Checks readRegularFile, openRegularFile and readAt against files in a temporary folder.
 * readRegularFile returns the bytes of a regular file at or under its byte cap, following symbolic
 * links. Otherwise it throws a RegularFileError whose kind says too large, not a regular file, or
 * not found; failure() turns that into an optional so a table can compare kinds. openRegularFile
 * is checked for a blocking, close-on-exec descriptor, and readAt for positional reads that leave
 * the file offset alone.
 */
#include "Support/RegularFile.h"

#include "TestSupport/TemporaryFolder.h"

#include <QFile>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>

using Support::RegularFileError;
using Support::readRegularFile;

namespace {

// The kind readRegularFile throws, or nothing when it reads.
std::optional<RegularFileError::Kind> failure(const QString& path, qint64 maxBytes)
{
    try {
        readRegularFile(path, maxBytes);
    } catch (const RegularFileError& error) {
        // Only RegularFileError is caught; any other exception escapes and fails the test.
        return error.kind;
    }
    return std::nullopt;
}

} // namespace

TEST(RegularFile, ReadsRegularFilesUpToTheCap)
{
    TestSupport::TemporaryFolder folder;
    const QByteArray bytes(100'000, 'x'); // more than one read's worth
    const QString path = folder.write("file.bin", bytes);

    // A cap equal to the file size is allowed: 100 000 bytes with a cap of 100 000 read in full,
    // while the overTheCap row below fails with 10 bytes against a cap of 9.
    EXPECT_EQ(readRegularFile(path, 100'000), bytes);     // exactly at the cap
    EXPECT_EQ(readRegularFile(path, 1 << 20), bytes);
    // An empty file under a zero cap reads as an empty array rather than failing.
    EXPECT_EQ(readRegularFile(folder.write("empty", {}), 0), QByteArray());
    ASSERT_TRUE(QFile::link(path, folder.filePath("link")));
    EXPECT_EQ(readRegularFile(folder.filePath("link"), 100'000), bytes); // links are followed
}

TEST(RegularFile, RefusesWhatItMustNotRead)
{
    TestSupport::TemporaryFolder folder;
    const QString file = folder.write("file.bin", QByteArray(10, 'x'));
    // A FIFO without a writer: a blocking open or read would wait for ever.
    const QString fifo = folder.filePath("fifo");
    // The FIFO and the link to it check that the file kind is judged after following the link,
    // before anything is opened for reading.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(fifo, folder.filePath("fifo-link")));
    folder.write("sub/inner", "x");

    struct Case {
        const char* id;
        QString path;
        qint64 maxBytes;
        RegularFileError::Kind kind;
    };
    // /dev/zero never ends, so it has to be refused by its kind rather than read up to the cap. A
    // path below a regular file fails as not found, like a missing one.
    const Case cases[] = {
        {"overTheCap", file, 9, RegularFileError::Kind::tooLarge},
        {"fifo", fifo, 100, RegularFileError::Kind::notRegularFile},
        {"linkToFifo", folder.filePath("fifo-link"), 100, RegularFileError::Kind::notRegularFile},
        {"folder", folder.filePath("sub"), 100, RegularFileError::Kind::notRegularFile},
        {"missing", folder.filePath("none"), 100, RegularFileError::Kind::notFound},
        {"belowAFile", file + "/inner", 100, RegularFileError::Kind::notFound},
        {"deviceGivingEndlessBytes", "/dev/zero", 100, RegularFileError::Kind::notRegularFile},
    };
    for (const Case& c : cases)
        EXPECT_EQ(failure(c.path, c.maxBytes), c.kind) << c.id;
}

TEST(RegularFile, OpensABlockingDescriptorOfRegularFilesOnly)
{
    TestSupport::TemporaryFolder folder;
    const int fd = Support::openRegularFile(folder.write("file.bin", "abc"));
    ASSERT_GE(fd, 0);
    // O_NONBLOCK must be clear and FD_CLOEXEC set on the returned descriptor; a folder path throws
    // instead of returning one.
    EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
    EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
    char buffer[4] = {};
    EXPECT_EQ(::read(fd, buffer, sizeof buffer), 3);
    ::close(fd);

    EXPECT_THROW(Support::openRegularFile(folder.path()), RegularFileError);
}

// Reads at an offset: the bytes asked for, fewer at the end, and a failure told apart from an end.
TEST(RegularFile, ReadsAtAnOffsetUpToTheEnd)
{
    TestSupport::TemporaryFolder folder;
    const int fd = Support::openRegularFile(folder.write("file.bin", "0123456789"));
    ASSERT_GE(fd, 0);
    QByteArray out(8, '-');

    const Support::PositionalRead within = Support::readAt(fd, 2, out.data(), 4);
    EXPECT_EQ(within.bytes, 4);
    EXPECT_FALSE(within.failed);
    EXPECT_EQ(out.left(4), "2345");
    // Asking for 8 bytes at offset 6 of the 10-byte file gives 4, a shorter count at the end
    // rather than a failure.
    const Support::PositionalRead atTheEnd = Support::readAt(fd, 6, out.data(), 8);
    EXPECT_EQ(atTheEnd.bytes, 4);
    EXPECT_FALSE(atTheEnd.failed);
    EXPECT_EQ(out.left(4), "6789");
    EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), 0); // the file position is left alone
    ::close(fd);

    // An invalid descriptor sets failed with 0 bytes, which lets callers tell a failure apart from
    // a short read at the end.
    const Support::PositionalRead failed = Support::readAt(-1, 0, out.data(), 4);
    EXPECT_TRUE(failed.failed);
    EXPECT_EQ(failed.bytes, 0);
}
