#include "AudioCore/Import/TagTrim.h"

#include "AudioCore/Import/LocalTrackLoaderLog.h"
#include "Support/RegularFile.h"

#include <cstring>

namespace AudioCore {

namespace {

constexpr qint64 id3HeaderBytes = 10;
constexpr qint64 flacBlockHeaderBytes = 4;
constexpr int flacStreamInfo = 0;
constexpr int flacPicture = 6;

// Exactly `length` bytes of the file at `offset`, or an empty array.
QByteArray readExactly(int descriptor, qint64 offset, qint64 length)
{
    QByteArray bytes(qsizetype(length), Qt::Uninitialized);
    const Support::PositionalRead read = Support::readAt(descriptor, offset, bytes.data(), length);
    if (read.failed || read.bytes != length)
        return {};
    return bytes;
}

quint32 bigEndian(const QByteArray& bytes, int at, int count)
{
    quint32 value = 0;
    for (int i = 0; i < count; ++i)
        value = (value << 8) | quint8(bytes[at + i]);
    return value;
}

// Seven bits a byte, as ID3v2 sizes are written; -1 when a high bit is set.
qint64 syncSafe(const QByteArray& bytes, int at)
{
    qint64 value = 0;
    for (int i = 0; i < 4; ++i) {
        const quint8 byte = quint8(bytes[at + i]);
        if (byte & 0x80)
            return -1;
        value = (value << 7) | byte;
    }
    return value;
}

QByteArray syncSafeBytes(qint64 value)
{
    QByteArray bytes(4, '\0');
    for (int i = 3; i >= 0; --i, value >>= 7)
        bytes[i] = char(value & 0x7f);
    return bytes;
}

void logSkipped(const char* what, qint64 bytes, const QString& name)
{
    if (name.isEmpty())
        return;
    qCInfo(lcLocalTrackLoader, "Skipping %s of %lld bytes in %s", what, static_cast<long long>(bytes),
           qUtf8Printable(name));
}

// The kept metadata so far, against the cap.
class Budget {
public:
    explicit Budget(qint64 bytes) : left_(bytes) {}
    bool take(qint64 bytes)
    {
        if (bytes > left_)
            return false;
        left_ -= bytes;
        return true;
    }

private:
    qint64 left_;
};

// File ranges kept, in order, and their total.
struct KeptRanges {
    QList<std::pair<qint64, qint64>> ranges; // offset, length
    qint64 bytes = 0;

    void append(qint64 offset, qint64 length)
    {
        ranges.append({offset, length});
        bytes += length;
    }
    void appendTo(FileView& view) const
    {
        for (const auto& [offset, length] : ranges)
            view.appendFileRange(offset, length);
    }
};

// A leading ID3v2 tag at `start`: appends what is kept of it to `view` and answers where the
// file goes on after it, or `start` when there is no tag there.
qint64 trimID3v2(int descriptor, qint64 start, qint64 fileBytes, const TagTrim::Limits& limits,
                 const QString& name, FileView& view)
{
    const QByteArray header = readExactly(descriptor, start, id3HeaderBytes);
    if (header.size() != id3HeaderBytes || !header.startsWith("ID3"))
        return start;
    const int version = quint8(header[3]);
    const quint8 flags = quint8(header[5]);
    const qint64 bodyBytes = syncSafe(header, 6);
    if (version < 2 || version > 4 || bodyBytes < 0)
        return start;
    const qint64 footerBytes = version == 4 && (flags & 0x10) ? id3HeaderBytes : 0;
    const qint64 bodyStart = start + id3HeaderBytes;
    const qint64 bodyEnd = std::min(fileBytes, bodyStart + bodyBytes);
    const qint64 end = std::min(fileBytes, bodyEnd + footerBytes);
    if (!limits.keepsID3v2)
        return end;

    Budget budget(limits.metadataBytes);
    KeptRanges kept;
    qint64 at = bodyStart;
    // Before 2.4 a tag-wide unsynchronisation hides the frame sizes: such a tag is kept whole
    // when it fits, else left out.
    const bool opaque = version < 4 && (flags & 0x80);
    if (!opaque && version >= 3 && (flags & 0x40)) {
        const QByteArray extended = readExactly(descriptor, at, 4);
        const qint64 extendedBytes = extended.isEmpty() ? -1
            : version == 4 ? syncSafe(extended, 0) : 4 + qint64(bigEndian(extended, 0, 4));
        if (extendedBytes < 4 || at + extendedBytes > bodyEnd || !budget.take(extendedBytes))
            return end; // a tag that cannot be followed from its start: left out
        kept.append(at, extendedBytes);
        at += extendedBytes;
    }
    const qint64 frameHeaderBytes = version == 2 ? 6 : 10;
    const int idBytes = version == 2 ? 3 : 4;
    bool padding = false;
    while (!opaque && at + frameHeaderBytes <= bodyEnd) {
        const QByteArray frame = readExactly(descriptor, at, frameHeaderBytes);
        if (frame.isEmpty())
            break;
        if (frame[0] == '\0') {
            padding = true;
            break;
        }
        const qint64 dataBytes = version == 2 ? bigEndian(frame, 3, 3)
            : version == 3                    ? bigEndian(frame, 4, 4)
                                              : syncSafe(frame, 4);
        if (dataBytes < 0 || at + frameHeaderBytes + dataBytes > bodyEnd)
            break; // damage: what follows is judged whole below
        const qint64 frameBytes = frameHeaderBytes + dataBytes;
        const QByteArray id = frame.first(idBytes);
        const bool picture = id == "APIC" || id == "PIC";
        if (picture && dataBytes > limits.pictureBytes)
            logSkipped("a picture", dataBytes, name);
        else if (!budget.take(frameBytes))
            logSkipped(picture ? "a picture" : "a tag frame", dataBytes, name);
        else
            kept.append(at, frameBytes);
        at += frameBytes;
    }
    // What the walk did not reach (an opaque tag, damage) stays only when it fits the cap;
    // trailing padding is left out.
    if (!padding && at < bodyEnd) {
        if (budget.take(bodyEnd - at))
            kept.append(at, bodyEnd - at);
        else
            logSkipped("tag data", bodyEnd - at, name);
    }
    if (kept.bytes == 0)
        return end;
    QByteArray mended = header;
    mended[5] = char(flags & ~0x10); // no footer
    mended.replace(6, 4, syncSafeBytes(kept.bytes));
    view.appendBytes(mended);
    kept.appendTo(view);
    return end;
}

// FLAC's metadata blocks at `start`, when the file goes on with "fLaC" there: appends what is
// kept of them to `view` and answers where the audio frames begin, or `start` when there is no
// FLAC signature. STREAMINFO is always kept; the last kept block is marked last.
qint64 trimFLAC(int descriptor, qint64 start, qint64 fileBytes, const TagTrim::Limits& limits,
                const QString& name, FileView& view)
{
    if (readExactly(descriptor, start, 4) != "fLaC")
        return start;
    Budget budget(limits.metadataBytes);
    struct Block {
        QByteArray header;
        qint64 offset = 0;
        qint64 length = 0;
    };
    QList<Block> kept;
    qint64 at = start + 4;
    bool last = false;
    while (!last && at + flacBlockHeaderBytes <= fileBytes) {
        const QByteArray header = readExactly(descriptor, at, flacBlockHeaderBytes);
        if (header.isEmpty())
            break;
        last = quint8(header[0]) & 0x80;
        const int type = quint8(header[0]) & 0x7f;
        const qint64 length = bigEndian(header, 1, 3);
        const qint64 dataStart = at + flacBlockHeaderBytes;
        if (dataStart + length > fileBytes)
            break; // damage: the rest is kept as it is, for the reader to judge
        if (type == flacPicture && length > limits.pictureBytes)
            logSkipped("a picture", length, name);
        else if (type != flacStreamInfo && !budget.take(length))
            logSkipped(type == flacPicture ? "a picture" : "a metadata block", length, name);
        else
            kept.append(Block{header, dataStart, length});
        at = dataStart + length;
    }
    view.appendBytes("fLaC");
    for (qsizetype i = 0; i < kept.size(); ++i) {
        QByteArray header = kept[i].header;
        const bool lastKept = last && i == kept.size() - 1;
        header[0] = char((quint8(header[0]) & 0x7f) | (lastKept ? 0x80 : 0));
        view.appendBytes(header);
        view.appendFileRange(kept[i].offset, kept[i].length);
    }
    return at;
}

} // namespace

FileView TagTrim::view(int descriptor, qint64 fileBytes, const Limits& limits, const QString& name)
{
    FileView view;
    qint64 at = trimID3v2(descriptor, 0, fileBytes, limits, name, view);
    at = trimFLAC(descriptor, at, fileBytes, limits, name, view);
    view.appendFileRange(at, fileBytes - at);
    return view;
}

} // namespace AudioCore
