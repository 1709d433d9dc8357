/*
 * Checks the streamed file hashing in SkinContentHash against QCryptographicHash run over the same
 * bytes in memory, both for an empty file and for one that spans many reads. digests() yields
 * SHA-256 and MD5 as hex, hex() returns only the SHA-256, and SkinIngester().digests must agree
 * with both. Read failures surface as Support::PlainError carrying the system's error sentence,
 * and a FIFO must fail without blocking. isValid and isValidMD5 accept exactly 64 or 32 lowercase
 * hex digits.
 */
#include "SkinLibrary/SkinContentHash.h"
#include "SkinLibrary/SkinIngester.h"

#include "Support/UserFacingError.h"
#include "TestSupport/TemporaryFolder.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace SkinLibrary;

TEST(SkinContentHash, TheEmptyFileHasTheDigestsOfNoInput)
{
    TestSupport::TemporaryFolder folder;
    const QString path = folder.write("empty.wsz", {});

    const SkinDigests digests = SkinContentHash::digests(path);

    EXPECT_EQ(digests.sha256, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(digests.md5, "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(SkinContentHash::hex(path), digests.sha256);
    // The path overload and the in-memory overload must agree, so an empty QByteArray hashes the
    // same as an empty file.
    EXPECT_EQ(SkinContentHash::digests(QByteArray()), digests);
}

TEST(SkinContentHash, AFileLargerThanOneChunkHashesLikeItsBytes)
{
    TestSupport::TemporaryFolder folder;
    // The extra 17 bytes keep the length off any multiple of a power-of-two chunk size, so such a
    // chunked read ends with a short final read.
    QByteArray bytes(20 * 1024 * 1024 + 17, Qt::Uninitialized);
    // A fixed seed makes the content, and so any failure, repeat on every run.
    QRandomGenerator generator(49);
    for (char& byte : bytes)
        byte = static_cast<char>(generator.generate() & 0xff);
    const QString path = folder.write("big.wsz", bytes);

    const SkinDigests digests = SkinContentHash::digests(path);

    EXPECT_EQ(digests.sha256, QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()));
    EXPECT_EQ(digests.md5, QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex()));
    EXPECT_EQ(SkinContentHash::hex(path), digests.sha256);
    EXPECT_EQ(SkinIngester().digests(path), digests);
}

TEST(SkinContentHash, AMissingFileOrAFolderThrowsTheReadError)
{
    TestSupport::TemporaryFolder folder;
    const struct {
        QString path;
        QString sentence;
    } cases[] = {{folder.filePath("missing.wsz"), "No such file or directory"}, {folder.path(), "Is a directory"}};
    for (const auto& c : cases) {
        try {
            SkinContentHash::digests(c.path);
            ADD_FAILURE() << "read " << c.path.toStdString();
        } catch (const Support::PlainError& error) {
            EXPECT_EQ(error.description(), c.sentence);
        }
        EXPECT_THROW(SkinContentHash::hex(c.path), Support::PlainError);
    }
}

TEST(SkinContentHash, AFifoIsNeverOpenedForReadingAndNeverHangs)
{
    TestSupport::TemporaryFolder folder;
    const QString path = folder.filePath("pipe.wsz");
    // Opening a FIFO for reading blocks until a writer appears, so the test would hang if
    // digests() opened it instead of rejecting it first.
    ASSERT_EQ(mkfifo(QFile::encodeName(path).constData(), 0644), 0);
    EXPECT_THROW(SkinContentHash::digests(path), Support::PlainError);
}

TEST(SkinContentHash, ValidityChecksLengthAndLowerCaseDigits)
{
    const QString valid64 = QString(64, u'a');
    const QString valid32 = QStringLiteral("0123456789abcdef0123456789abcdef");
    const struct {
        QString text;
        bool isValid;
        bool isValidMD5;
    } cases[] = {
        {valid64, true, false},
        {QString(63, u'a'), false, false},
        {QString(65, u'a'), false, false},
        {QString(63, u'a') + u'A', false, false},
        {QString(63, u'a') + u'F', false, false},
        {QString(63, u'a') + u'g', false, false},
        {valid32, false, true},
        {valid32.toUpper(), false, false},
        {valid32.left(31), false, false},
        {valid32 + u'0', false, false},
        {QString(31, u'a') + QChar(0xe9), false, false},
        {QString(), false, false},
    };
    // Each text goes through both checks. A 64-digit string is never a valid MD5, and uppercase
    // hex digits fail both checks. A non-ASCII character fails even at the MD5 length of 32.
    for (const auto& c : cases) {
        EXPECT_EQ(SkinContentHash::isValid(c.text), c.isValid) << c.text.toStdString();
        EXPECT_EQ(SkinContentHash::isValidMD5(c.text), c.isValidMD5) << c.text.toStdString();
    }
}
