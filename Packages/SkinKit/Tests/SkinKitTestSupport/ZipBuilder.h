// Writes ZIP archives byte by byte (local headers, central directory, end record), so a test can
// set what a real tool would not: declared sizes, CRC, compression method id, version made by and
// external attributes. Members are stored or raw-deflated through zlib.
//
//   const QByteArray zip = ZipBuilder()
//       .add("MySkin/MAIN.BMP", bmp)
//       .add("notes.txt", text, ZipBuilder::Method::deflated)
//       .addDirectory("MySkin/")
//       .bytes();
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace SkinKitTestSupport {

class ZipBuilder {
public:
    enum class Method { stored, deflated };

    struct Entry {
        QString name;
        // The member's uncompressed bytes.
        QByteArray data;
        Method method = Method::stored;
        // Written in both headers instead of data.size().
        std::optional<quint32> declaredSize;
        // Written instead of the CRC-32 of data.
        std::optional<quint32> crc;
        // Written instead of 0 (stored) or 8 (deflated).
        std::optional<quint16> methodId;
        // Written as the member's data instead of data stored or compressed.
        std::optional<QByteArray> payload;
        // High byte: the creating system (0 MS-DOS, 3 UNIX).
        quint16 versionMadeBy = 20;
        quint32 externalAttributes = 0;
    };

    ZipBuilder& add(const QString& name, const QByteArray& data, Method method = Method::stored);
    ZipBuilder& add(Entry entry);
    // A directory entry: the name as given (add a trailing "/" for the usual form) with UNIX
    // directory attributes.
    ZipBuilder& addDirectory(const QString& name);
    // A UNIX symbolic link whose data is the target path.
    ZipBuilder& addSymlink(const QString& name, const QString& target);
    // A deflated member whose stream inflate rejects (an invalid block type), declaring the size.
    ZipBuilder& addCorruptDeflate(const QString& name, quint32 declaredSize);
    // A member of `size` zero bytes, generated now.
    ZipBuilder& addZeros(const QString& name, qint64 size, Method method = Method::deflated);

    QByteArray bytes() const;
    // Writes bytes() to the path and returns the path.
    QString writeTo(const QString& path) const;

    // Raw deflate (no zlib header) of the bytes.
    static QByteArray deflate(const QByteArray& data);
    static quint32 crc32(const QByteArray& data);
    // Version made by for a UNIX creator (3 << 8 | 20).
    static constexpr quint16 unixVersionMadeBy = (3 << 8) | 20;

private:
    QList<Entry> entries_;
};

} // namespace SkinKitTestSupport
