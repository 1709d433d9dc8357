/*
 * Assembles a ZIP archive in memory from a queue of entries. The add variants only fill Entry
 * records. bytes() later writes each one as a local header followed by its payload, builds the
 * matching central directory record in a second buffer, then appends that directory and the end
 * record. Any Entry override is written verbatim in place of the computed value, and zlib supplies
 * the raw deflate stream and the CRC-32.
 */
#include "SkinKitTestSupport/ZipBuilder.h"

#include "SkinKitTestSupport/ByteWriting.h"

#include <QFile>
#include <stdexcept>
#include <sys/stat.h>
#include <zlib.h>

namespace SkinKitTestSupport {

namespace {

// DOS dates pack year − 1980 into bits 9–15, month into bits 5–8 and day into bits 0–4; a fixed
// time and date keep the output identical between runs.
constexpr quint16 dosTime = 0;
constexpr quint16 dosDate = (0 << 9) | (1 << 5) | 1; // 1980-01-01

} // namespace

ZipBuilder& ZipBuilder::add(const QString& name, const QByteArray& data, Method method)
{
    Entry entry;
    entry.name = name;
    entry.data = data;
    entry.method = method;
    return add(std::move(entry));
}

ZipBuilder& ZipBuilder::add(Entry entry)
{
    entries_.append(std::move(entry));
    return *this;
}

ZipBuilder& ZipBuilder::addDirectory(const QString& name)
{
    Entry entry;
    entry.name = name;
    entry.versionMadeBy = unixVersionMadeBy;
    // The high 16 bits hold a UNIX st_mode, which is why versionMadeBy names the UNIX creator as
    // well.
    entry.externalAttributes = quint32(S_IFDIR | 0755) << 16;
    return add(std::move(entry));
}

ZipBuilder& ZipBuilder::addSymlink(const QString& name, const QString& target)
{
    Entry entry;
    entry.name = name;
    entry.data = target.toUtf8();
    entry.versionMadeBy = unixVersionMadeBy;
    entry.externalAttributes = quint32(S_IFLNK | 0777) << 16;
    return add(std::move(entry));
}

ZipBuilder& ZipBuilder::addCorruptDeflate(const QString& name, quint32 declaredSize)
{
    Entry entry;
    entry.name = name;
    entry.method = Method::deflated;
    entry.declaredSize = declaredSize;
    // Data stays empty: the CRC and uncompressed size written are these two values, while the
    // compressed size is the payload's 8 bytes.
    entry.crc = 0;
    // A final block of the reserved type 3: inflate answers Z_DATA_ERROR at once.
    entry.payload = QByteArray("\x07\x00\x00\x00\x00\x00\x00\x00", 8);
    return add(std::move(entry));
}

ZipBuilder& ZipBuilder::addZeros(const QString& name, qint64 size, Method method)
{
    return add(name, QByteArray(qsizetype(size), '\0'), method);
}

QByteArray ZipBuilder::deflate(const QByteArray& data)
{
    z_stream stream{};
    // Window bits −15 select raw deflate without the zlib header and trailer, the form ZIP method
    // 8 stores; memory level 8 is zlib's default.
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2 failed");
    // deflateBound gives the most output one call can need, so a single Z_FINISH call is expected
    // to end the stream.
    QByteArray out(qsizetype(deflateBound(&stream, uLong(data.size()))), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    const int result = ::deflate(&stream, Z_FINISH);
    deflateEnd(&stream);
    if (result != Z_STREAM_END)
        throw std::runtime_error("deflate failed");
    out.resize(qsizetype(stream.total_out));
    return out;
}

quint32 ZipBuilder::crc32(const QByteArray& data)
{
    // ::crc32(0, nullptr, 0) returns zlib's starting value, so the result is the plain CRC-32 of
    // the whole buffer.
    return quint32(::crc32(::crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(data.constData()),
                           uInt(data.size())));
}

QByteArray ZipBuilder::bytes() const
{
    QByteArray out;
    QByteArray central;
    for (const Entry& entry : entries_) {
        const QByteArray name = entry.name.toUtf8();
        const QByteArray payload = entry.payload ? *entry.payload
            : entry.method == Method::deflated   ? deflate(entry.data)
                                                 : entry.data;
        const quint16 method = entry.methodId ? *entry.methodId
                                              : (entry.method == Method::deflated ? 8 : 0);
        // CRC and size describe the uncompressed data; the compressed size written below is the
        // payload's length.
        const quint32 crc = entry.crc ? *entry.crc : crc32(entry.data);
        const quint32 size = entry.declaredSize ? *entry.declaredSize : quint32(entry.data.size());
        // Taken before the header is appended, so it marks where this entry's local header starts;
        // the central record points back to it.
        const quint32 offset = quint32(out.size());

        // Local header: 30 fixed bytes (signature, version needed 2.0, no flags, method, time,
        // date, CRC, both sizes, name length, no extra field), then name and payload.
        appendU32(out, 0x04034b50);
        appendU16(out, 20);
        appendU16(out, 0);
        appendU16(out, method);
        appendU16(out, dosTime);
        appendU16(out, dosDate);
        appendU32(out, crc);
        appendU32(out, quint32(payload.size()));
        appendU32(out, size);
        appendU16(out, quint16(name.size()));
        appendU16(out, 0);
        out.append(name);
        out.append(payload);

        appendU32(central, 0x02014b50);
        appendU16(central, entry.versionMadeBy);
        appendU16(central, 20);
        appendU16(central, 0);
        appendU16(central, method);
        appendU16(central, dosTime);
        appendU16(central, dosDate);
        appendU32(central, crc);
        appendU32(central, quint32(payload.size()));
        appendU32(central, size);
        appendU16(central, quint16(name.size()));
        appendU16(central, 0);
        appendU16(central, 0);
        appendU16(central, 0);
        appendU16(central, 0);
        appendU32(central, entry.externalAttributes);
        appendU32(central, offset);
        central.append(name);
    }
    // Example: one stored 3-byte member named a takes 30 + 1 + 3 = 34 bytes, so the directory
    // starts at 34 and is 46 + 1 = 47 bytes; the 22-byte end record makes 103 bytes in all.
    const quint32 centralOffset = quint32(out.size());
    out.append(central);
    // End record: disk numbers 0, the entry count for this disk and in total, directory size and
    // offset, and no comment.
    appendU32(out, 0x06054b50);
    appendU16(out, 0);
    appendU16(out, 0);
    appendU16(out, quint16(entries_.size()));
    appendU16(out, quint16(entries_.size()));
    appendU32(out, quint32(central.size()));
    appendU32(out, centralOffset);
    appendU16(out, 0);
    return out;
}

QString ZipBuilder::writeTo(const QString& path) const
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes()) < 0)
        throw std::runtime_error("cannot write the ZIP file");
    return path;
}

} // namespace SkinKitTestSupport
