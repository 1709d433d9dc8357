#include "SkinKit/Rendering/FastPNGEncoder.h"

#include <QImage>

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

namespace SkinKit {

namespace {

enum RowFilter : unsigned char { filterSub = 1, filterUp = 2 };

// Matches only one byte back need no more than zlib's smallest window and hash table.
constexpr int windowBits = 9;
constexpr int memoryLevel = 1;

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

// Deflates the rows one by one, each behind its filter byte, into the zlib stream of the IDAT
// chunk: one stream at the fastest level that looks for matches only one byte back, since after
// the filters the rows are mostly runs of zeros. No buffer of the whole image is made.
class RowDeflater {
public:
    RowDeflater() { m_ready = deflateInit2(&m_stream, Z_BEST_SPEED, Z_DEFLATED, windowBits, memoryLevel, Z_RLE) == Z_OK; }
    ~RowDeflater()
    {
        if (m_ready)
            deflateEnd(&m_stream);
    }
    RowDeflater(const RowDeflater&) = delete;
    RowDeflater& operator=(const RowDeflater&) = delete;

    bool add(const uchar* bytes, size_t length, bool last)
    {
        if (!m_ready)
            return false;
        m_stream.next_in = const_cast<uchar*>(bytes);
        m_stream.avail_in = uInt(length);
        const int flush = last ? Z_FINISH : Z_NO_FLUSH;
        for (;;) {
            if (m_stream.avail_out == 0) {
                const qsizetype used = m_out.size();
                m_out.resize(used + std::max<qsizetype>(used, 16384));
                m_stream.next_out = reinterpret_cast<Bytef*>(m_out.data() + used);
                m_stream.avail_out = uInt(m_out.size() - used);
            }
            const int result = deflate(&m_stream, flush);
            if (result == Z_STREAM_END)
                return true;
            if (result != Z_OK && result != Z_BUF_ERROR)
                return false;
            // Room was left, so deflate stopped for want of input.
            if (m_stream.avail_out != 0)
                return !last && m_stream.avail_in == 0;
        }
    }

    // The whole stream once the last row went in.
    QByteArray finished()
    {
        m_out.truncate(qsizetype(m_stream.total_out));
        return m_out;
    }

private:
    z_stream m_stream{};
    bool m_ready = false;
    QByteArray m_out;
};

std::optional<QByteArray> deflatedRows(const QImage& image, int channels,
                                       void (*samples)(const uchar* source, int width, uchar* out))
{
    const int width = image.width();
    const size_t rowBytes = size_t(width) * size_t(channels);
    const size_t sourceBytes = size_t(width) * size_t(image.depth() / 8);
    if (rowBytes + 1 > std::numeric_limits<uInt>::max())
        return std::nullopt;
    std::vector<uchar> sub(rowBytes + 1);
    sub[0] = filterSub;
    const std::vector<uchar> up = [&] {
        std::vector<uchar> zeros(rowBytes + 1, 0);
        zeros[0] = filterUp;
        return zeros;
    }();
    RowDeflater deflater;
    const uchar* above = nullptr;
    for (int y = 0; y < image.height(); ++y) {
        const uchar* source = image.constScanLine(y);
        const bool last = y + 1 == image.height();
        bool added = false;
        if (above && std::memcmp(source, above, sourceBytes) == 0) {
            added = deflater.add(up.data(), up.size(), last);
        } else {
            uchar* out = sub.data() + 1;
            samples(source, width, out);
            for (size_t i = rowBytes - 1; i >= size_t(channels); --i)
                out[i] = uchar(out[i] - out[i - size_t(channels)]);
            added = deflater.add(sub.data(), sub.size(), last);
        }
        if (!added)
            return std::nullopt;
        above = source;
    }
    return deflater.finished();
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
        idat = deflatedRows(argb, 3, rgbSamples);
    } else {
        const QImage rgba = argb.convertToFormat(QImage::Format_RGBA8888);
        if (rgba.isNull())
            return std::nullopt;
        idat = deflatedRows(rgba, 4, rgbaSamples);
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
