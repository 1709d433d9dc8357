#include "SkinKit/Rendering/FastPNGEncoder.h"

#include <QImage>

#include <zlib.h>

#include <cstring>
#include <limits>

namespace SkinKit {

namespace {

enum RowFilter : unsigned char { filterSub = 1, filterUp = 2 };

void appendBigEndian(QByteArray& bytes, quint32 value)
{
    const char word[4] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
    bytes.append(word, 4);
}

void appendChunk(QByteArray& png, const char type[4], const QByteArray& data)
{
    appendBigEndian(png, quint32(data.size()));
    const qsizetype start = png.size();
    png.append(type, 4);
    png.append(data);
    const auto* typeAndData = reinterpret_cast<const Bytef*>(png.constData() + start);
    appendBigEndian(png, quint32(crc32(crc32(0, nullptr, 0), typeAndData, uInt(png.size() - start))));
}

// Images the renderer makes hold 32-bit pixels (0xAARRGGBB); others are converted to that.
bool isArgb32(const QImage& image)
{
    return image.format() == QImage::Format_ARGB32_Premultiplied
        || image.format() == QImage::Format_ARGB32 || image.format() == QImage::Format_RGB32;
}

bool isOpaque(const QImage& argb)
{
    if (!argb.hasAlphaChannel())
        return true;
    const int width = argb.width();
    for (int y = 0; y < argb.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < width; ++x)
            if (qAlpha(row[x]) != 255)
                return false;
    }
    return true;
}

// One row of opaque 32-bit pixels as R, G, B samples.
void rgbSamples(const uchar* source, int width, uchar* out)
{
    const auto* pixels = reinterpret_cast<const QRgb*>(source);
    for (int x = 0; x < width; ++x) {
        *out++ = uchar(qRed(pixels[x]));
        *out++ = uchar(qGreen(pixels[x]));
        *out++ = uchar(qBlue(pixels[x]));
    }
}

// One row of Format_RGBA8888, already R, G, B, A samples.
void rgbaSamples(const uchar* source, int width, uchar* out)
{
    std::memcpy(out, source, size_t(width) * 4);
}

// The rows, each behind its filter byte, as the IDAT chunks hold them before deflating.
QByteArray filteredRows(const QImage& image, int channels,
                        void (*samples)(const uchar* source, int width, uchar* out))
{
    const int width = image.width();
    const qsizetype rowBytes = qsizetype(width) * channels;
    const size_t sourceBytes = size_t(width) * size_t(image.depth() / 8);
    QByteArray rows(image.height() * (rowBytes + 1), Qt::Uninitialized);
    auto* out = reinterpret_cast<uchar*>(rows.data());
    const uchar* above = nullptr;
    for (int y = 0; y < image.height(); ++y) {
        const uchar* source = image.constScanLine(y);
        if (above && std::memcmp(source, above, sourceBytes) == 0) {
            *out++ = filterUp;
            std::memset(out, 0, size_t(rowBytes));
        } else {
            *out++ = filterSub;
            samples(source, width, out);
            for (qsizetype i = rowBytes - 1; i >= channels; --i)
                out[i] = uchar(out[i] - out[i - channels]);
        }
        out += rowBytes;
        above = source;
    }
    return rows;
}

// One zlib stream at the fastest level with matches only one byte back: after the filters the
// rows are mostly runs of zeros, which this finds without hashing.
std::optional<QByteArray> deflated(const QByteArray& data)
{
    if (data.size() > qsizetype(std::numeric_limits<uInt>::max() / 2))
        return std::nullopt;
    z_stream stream{};
    if (deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, 9, 1, Z_RLE) != Z_OK)
        return std::nullopt;
    QByteArray out(qsizetype(deflateBound(&stream, uLong(data.size()))), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    const int result = deflate(&stream, Z_FINISH);
    const qsizetype length = qsizetype(stream.total_out);
    deflateEnd(&stream);
    if (result != Z_STREAM_END)
        return std::nullopt;
    out.truncate(length);
    return out;
}

} // namespace

std::optional<QByteArray> FastPNGEncoder::encode(const QImage& image)
{
    if (image.isNull())
        return std::nullopt;
    const QImage argb = isArgb32(image) ? image : image.convertToFormat(QImage::Format_ARGB32);
    if (argb.isNull())
        return std::nullopt;
    const bool opaque = isOpaque(argb);
    std::optional<QByteArray> idat;
    if (opaque) {
        idat = deflated(filteredRows(argb, 3, rgbSamples));
    } else {
        const QImage rgba = argb.convertToFormat(QImage::Format_RGBA8888);
        if (rgba.isNull())
            return std::nullopt;
        idat = deflated(filteredRows(rgba, 4, rgbaSamples));
    }
    if (!idat)
        return std::nullopt;

    QByteArray header;
    appendBigEndian(header, quint32(image.width()));
    appendBigEndian(header, quint32(image.height()));
    // 8 bits a sample; colour type 2 (RGB) or 6 (RGBA); deflate; adaptive filters; no interlace.
    const char rest[5] = {8, char(opaque ? 2 : 6), 0, 0, 0};
    header.append(rest, 5);

    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    png.reserve(8 + 25 + 12 + idat->size() + 12);
    appendChunk(png, "IHDR", header);
    appendChunk(png, "IDAT", *idat);
    appendChunk(png, "IEND", {});
    return png;
}

} // namespace SkinKit
