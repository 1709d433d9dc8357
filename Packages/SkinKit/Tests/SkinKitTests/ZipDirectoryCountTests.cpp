// The member count an archive's end records announce, read before libzip opens the archive: the
// plain record, a ZIP64 record behind its locator, and signatures that only look like a record.
#include "SkinKit/Archive/SkinArchive.h"
#include "SkinKit/Archive/ZipDirectoryCount.h"
#include "SkinKit/SkinError.h"
#include "SkinKitTestSupport/ByteWriting.h"
#include "SkinKitTestSupport/ZipBuilder.h"
#include "TestSupport/TemporaryFolder.h"

#include <QtEndian>
#include <gtest/gtest.h>

using namespace SkinKit;
using SkinKitTestSupport::ZipBuilder;

namespace {

constexpr qsizetype endRecordBytes = 22;

std::uint64_t announced(const QByteArray& archive)
{
    return ZipDirectoryCount::largestAnnounced(archive.size(), [&](std::int64_t offset, std::int64_t size) {
        return archive.mid(offset, size);
    });
}

QByteArray threeMembers()
{
    return ZipBuilder().add("a.txt", "a").add("b.txt", "b").add("c.txt", "c").bytes();
}

void appendU64(QByteArray& out, quint64 value)
{
    SkinKitTestSupport::appendU32(out, quint32(value));
    SkinKitTestSupport::appendU32(out, quint32(value >> 32));
}

// The archive's end record with its total count (offset 10) set to `count`.
QByteArray withAnnouncedCount(QByteArray archive, quint16 count)
{
    qToLittleEndian<quint16>(count, archive.data() + archive.size() - endRecordBytes + 10);
    return archive;
}

} // namespace

TEST(ZipDirectoryCount, ReadsTheEndRecordOfAnArchive)
{
    EXPECT_EQ(announced(threeMembers()), 3u);
    EXPECT_EQ(announced(QByteArray("not a zip archive")), 0u);
    EXPECT_EQ(announced(QByteArray()), 0u);
}

// A count is believed only when the directory before the record could hold that many entries, so
// a record-like signature in a comment or a member's data refuses nothing.
TEST(ZipDirectoryCount, IgnoresRecordsWhoseDirectoryCannotHoldTheirCount)
{
    EXPECT_EQ(announced(withAnnouncedCount(threeMembers(), 5000)), 0u);

    QByteArray fake("PK\x05\x06", 4);
    SkinKitTestSupport::appendU16(fake, 0);
    SkinKitTestSupport::appendU16(fake, 0);
    SkinKitTestSupport::appendU16(fake, 60000);
    SkinKitTestSupport::appendU16(fake, 60000);
    SkinKitTestSupport::appendU32(fake, 0xFFFFFF);
    SkinKitTestSupport::appendU32(fake, 0);
    SkinKitTestSupport::appendU16(fake, 0);
    ZipBuilder zip;
    zip.add("fake.txt", fake);
    EXPECT_EQ(announced(zip.bytes()), 1u);
}

// ZIP64: the count of the ZIP64 record that the locator before the end record names (libzip reads
// that one), here 5,000 over a directory long enough for them.
TEST(ZipDirectoryCount, ReadsTheZip64RecordBehindItsLocator)
{
    ZipBuilder zip;
    for (int i = 0; i < 5000; ++i)
        zip.add(QString("m%1.txt").arg(i), "x");
    const QByteArray plain = zip.bytes();
    const QByteArray endRecord = plain.right(endRecordBytes);
    const quint32 directoryBytes = qFromLittleEndian<quint32>(endRecord.constData() + 12);
    const quint32 directoryOffset = qFromLittleEndian<quint32>(endRecord.constData() + 16);

    QByteArray archive = plain.chopped(endRecordBytes);
    const quint64 recordOffset = quint64(archive.size());
    archive.append("PK\x06\x06", 4);
    appendU64(archive, 44);
    SkinKitTestSupport::appendU16(archive, 45);
    SkinKitTestSupport::appendU16(archive, 45);
    SkinKitTestSupport::appendU32(archive, 0);
    SkinKitTestSupport::appendU32(archive, 0);
    appendU64(archive, 5000);
    appendU64(archive, 5000);
    appendU64(archive, directoryBytes);
    appendU64(archive, directoryOffset);
    archive.append("PK\x06\x07", 4);
    SkinKitTestSupport::appendU32(archive, 0);
    appendU64(archive, recordOffset);
    SkinKitTestSupport::appendU32(archive, 1);
    archive.append(withAnnouncedCount(endRecord, 0xFFFF));
    EXPECT_EQ(announced(archive), 5000u);

    // Opening it is refused with the too-many-members sentence.
    TestSupport::TemporaryFolder folder;
    QFile file(folder.filePath("zip64.wsz"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(archive);
    file.close();
    try {
        SkinArchive(file.fileName(), SkinArchive::Limits::defaults());
        FAIL() << "a directory of 5,000 members opened";
    } catch (const SkinError& error) {
        EXPECT_EQ(error.description(), "Unreadable archive: too many files in the archive (more than 4,096)");
    }
}
