// Member extraction over libzip (1.7.3 on Debian 12).
//
// libzip computes the CRC-32 of every byte it decompresses and has no switch to skip the check
// on a whole-member read; that sum was a quarter of a skin's parse. Deflated members, which is
// what skins mostly hold, are therefore read raw (ZIP_FL_COMPRESSED) and inflated here with zlib,
// and no CRC-32 is computed. Stored members are read raw too, but libzip still checks their sum,
// as it does for members of other methods, which go through its decompression. A CRC mismatch is
// tolerated (the bytes are kept as they come): by the time zip_fread reports ZIP_ER_CRC every
// byte has been delivered, so the buffer is kept when its length equals the declared size. Every
// other read error, and a length that differs from the declared size, drops the member. Members
// are never read through a length window; instead a member is abandoned as soon as it inflates
// past its declared size.
//
// Hostile archives: every inflated byte, kept or dropped, counts toward one archive-wide
// inflation budget (twice the total cap), and the central directory may list at most maxEntries
// members, checked from the end records before libzip reads the directory, so the work of one
// open is bounded however members lie about their sizes.
// A member the limits' filter does not want is skipped from its name alone, never inflated.
#include "SkinKit/Archive/ZipArchiveReader.h"

#include "SkinKit/Archive/ZipDirectoryCount.h"
#include "SkinKit/SkinError.h"
#include "Support/RegularFile.h"

#include <array>
#include <cstdio>
#include <limits>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <zip.h>
#include <zlib.h>

namespace SkinKit::ZipArchiveReader {

namespace {

constexpr zip_uint64_t chunkBytes = 16384;
// Real skins hold tens of members; a directory of thousands is a bomb, not a skin.
constexpr zip_int64_t maxEntries = 4096; // named in tooManyMembers()'s sentence
constexpr std::int64_t inflationBudgetFactor = 2;

struct ArchiveCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct FileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using ArchiveHandle = std::unique_ptr<zip_t, ArchiveCloser>;
using FileHandle = std::unique_ptr<zip_file_t, FileCloser>;

QString errorText(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

QString errorText(zip_error_t* error)
{
    return QString::fromUtf8(zip_error_strerror(error));
}

// The archive's sentence for a damaged archive (libzip's own text for an inconsistent one).
SkinError damagedArchive()
{
    return SkinError::unreadableArchive(errorText(ZIP_ER_INCONS));
}

// The sentence for a well-formed archive that lists more members than a skin ever holds.
SkinError tooManyMembers()
{
    return SkinError::unreadableArchive(QStringLiteral("too many files in the archive (more than 4,096)"));
}

// Inflated bytes of one open, kept or dropped.
class InflationBudget {
public:
    explicit InflationBudget(std::int64_t limit) : left_(limit) {}

    void spend(std::int64_t bytes)
    {
        left_ -= bytes;
        if (left_ < 0)
            throw damagedArchive();
    }

private:
    std::int64_t left_;
};

// Refuses an archive whose end records announce more members than the cap, before libzip reads
// them; an archive that cannot be read is left to libzip's own error.
void refuseLongDirectory(std::int64_t archiveBytes, const ZipDirectoryCount::ReadAt& readAt)
{
    if (ZipDirectoryCount::largestAnnounced(archiveBytes, readAt) > zip_uint64_t(maxEntries))
        throw tooManyMembers();
}

bool isPlainFile(zip_t* archive, zip_uint64_t index, const QString& name)
{
    if (name.endsWith(QLatin1Char('/')))
        return false;
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &opsys, &attributes) == 0
        && opsys == ZIP_OPSYS_UNIX) {
        const zip_uint32_t type = (attributes >> 16) & S_IFMT;
        if (type == S_IFDIR || type == S_IFLNK)
            return false;
    }
    return true;
}

QString memberKey(const QString& name)
{
    QStringView path(name);
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return path.sliced(slash + 1).toString().toLower();
}

QString extensionOf(const QString& key)
{
    const qsizetype dot = key.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : key.sliced(dot + 1);
}

// One member's decompressed bytes, read in pieces: stored and deflated members from their raw
// data (inflated here, without a CRC-32), others through libzip's decompression.
class MemberStream {
public:
    MemberStream(zip_t* archive, zip_uint64_t index, const zip_stat_t& stat)
    {
        const bool plain = (stat.valid & ZIP_STAT_COMP_METHOD) && (stat.valid & ZIP_STAT_ENCRYPTION_METHOD)
            && stat.encryption_method == ZIP_EM_NONE
            && (stat.comp_method == ZIP_CM_STORE || stat.comp_method == ZIP_CM_DEFLATE);
        file_.reset(zip_fopen_index(archive, index, plain ? ZIP_FL_COMPRESSED : 0));
        if (file_ && plain && stat.comp_method == ZIP_CM_DEFLATE) {
            if (inflateInit2(&stream_, -MAX_WBITS) != Z_OK)
                file_.reset();
            else
                inflating_ = true;
        }
    }

    ~MemberStream()
    {
        if (inflating_)
            inflateEnd(&stream_);
    }

    MemberStream(const MemberStream&) = delete;
    MemberStream& operator=(const MemberStream&) = delete;

    bool isOpen() const { return bool(file_); }

    // Up to `size` bytes into `out`: how many were read, 0 at the member's end, -1 on an error.
    std::int64_t read(char* out, zip_uint64_t size)
    {
        if (!inflating_)
            return zip_fread(file_.get(), out, size);
        if (ended_)
            return 0;
        stream_.next_out = reinterpret_cast<Bytef*>(out);
        stream_.avail_out = uInt(size);
        while (stream_.avail_out > 0) {
            if (stream_.avail_in == 0) {
                // The raw data ending before the deflate stream does is damage.
                const zip_int64_t got = zip_fread(file_.get(), input_.data(), input_.size());
                if (got <= 0)
                    return -1;
                stream_.next_in = reinterpret_cast<Bytef*>(input_.data());
                stream_.avail_in = uInt(got);
            }
            const int status = inflate(&stream_, Z_NO_FLUSH);
            if (status == Z_STREAM_END) {
                ended_ = true;
                break;
            }
            if (status != Z_OK)
                return -1;
        }
        return std::int64_t(size - stream_.avail_out);
    }

    // Whether the error was only libzip's CRC-32 check, which comes after every byte. libzip
    // checks it on stored members even when they are read raw; inflated ones have none.
    bool failedOnCrcOnly() const
    {
        return !inflating_ && zip_error_code_zip(zip_file_get_error(file_.get())) == ZIP_ER_CRC;
    }

private:
    FileHandle file_;
    bool inflating_ = false;
    bool ended_ = false;
    z_stream stream_{};
    std::array<char, chunkBytes> input_{};
};

// The first `filled` bytes of the scratch, which leaves with them at their size (it may be larger
// from a dropped member).
QByteArray keep(QByteArray& buffer, zip_uint64_t filled)
{
    buffer.truncate(qsizetype(filled));
    buffer.squeeze();
    return std::exchange(buffer, QByteArray());
}

// The member's bytes, or nothing when it passes a cap or its declared size, or fails to
// decompress. Throws the damaged-archive error once the budget is spent. `buffer` is the scratch
// of the archive's reads: a kept member leaves with it, a dropped one leaves it (and its touched
// pages) to the next member, so members that lie about their size cost one buffer, not one each.
std::optional<QByteArray> extract(zip_t* archive, zip_uint64_t index, const zip_stat_t& stat,
                                  std::int64_t runningTotal, const SkinArchive::Limits& limits,
                                  InflationBudget& budget, QByteArray& buffer)
{
    MemberStream file(archive, index, stat);
    if (!file.isOpen())
        return std::nullopt;
    const zip_uint64_t declaredSize = stat.size;

    // Inflated straight into the member's buffer, one byte past the declared size (or the cap) so
    // a member that inflates further is seen; the buffer's pages are touched only as bytes arrive.
    const zip_uint64_t capacity = std::min<zip_uint64_t>(declaredSize, zip_uint64_t(limits.maxEntryBytes)) + 1;
    buffer.resize(qsizetype(capacity));
    zip_uint64_t filled = 0;
    for (;;) {
        const zip_uint64_t wanted = std::min<zip_uint64_t>(chunkBytes, capacity - filled);
        const std::int64_t read = file.read(buffer.data() + filled, wanted);
        if (read < 0) {
            if (file.failedOnCrcOnly() && filled == declaredSize)
                return keep(buffer, filled);
            return std::nullopt;
        }
        if (read == 0)
            break;
        budget.spend(read);
        filled += zip_uint64_t(read);
        if (filled > declaredSize || filled > zip_uint64_t(limits.maxEntryBytes)
            || runningTotal + std::int64_t(filled) > limits.maxTotalBytes)
            return std::nullopt;
    }
    if (filled != declaredSize)
        return std::nullopt;
    return keep(buffer, filled);
}

QHash<QString, QByteArray> readMembers(zip_t* archive, const SkinArchive::Limits& limits)
{
    QHash<QString, QByteArray> files;
    QByteArray scratch;
    std::int64_t total = 0;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    if (count > maxEntries)
        throw tooManyMembers();
    InflationBudget budget(limits.maxTotalBytes > std::numeric_limits<std::int64_t>::max() / inflationBudgetFactor
                               ? std::numeric_limits<std::int64_t>::max()
                               : limits.maxTotalBytes * inflationBudgetFactor);
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = zip_uint64_t(i);
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive, index, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME)
            || !(stat.valid & ZIP_STAT_SIZE))
            continue;
        const QString name = QString::fromUtf8(stat.name);
        if (!isPlainFile(archive, index, name))
            continue;
        if (total >= limits.maxTotalBytes)
            break;
        const QString key = memberKey(name);
        if (key.isEmpty() || files.contains(key))
            continue;
        if (!limits.allowedExtensions.contains(extensionOf(key)))
            continue;
        if (limits.wanted && !limits.wanted(key))
            continue;
        if (limits.maxEntryBytes < 0 || stat.size > zip_uint64_t(limits.maxEntryBytes))
            continue;
        // A member is kept only at its declared size, so one that cannot fit the total is
        // dropped without inflating it.
        if (stat.size > zip_uint64_t(limits.maxTotalBytes - total))
            continue;
        std::optional<QByteArray> bytes = extract(archive, index, stat, total, limits, budget, scratch);
        if (!bytes)
            continue;
        total += bytes->size();
        files.insert(key, std::move(*bytes));
    }
    return files;
}

// The archive over `source`, which it owns from now on (freed here when the open fails). Throws
// the reader's error.
ArchiveHandle openSource(zip_source_t* source)
{
    zip_error_t error;
    zip_error_init(&error);
    ArchiveHandle archive(zip_open_from_source(source, ZIP_RDONLY, &error));
    if (!archive) {
        zip_source_free(source);
        // libzip 1.7 also answers "No such file" for a directory entry whose ZIP64 fields are
        // announced (a size of 0xFFFFFFFF) but missing; the archive is there, so that is damage.
        const bool damaged = zip_error_code_zip(&error) == ZIP_ER_NOENT;
        const QString text = damaged ? errorText(ZIP_ER_INCONS) : errorText(&error);
        zip_error_fini(&error);
        throw SkinError::unreadableArchive(text);
    }
    zip_error_fini(&error);
    return archive;
}

// A descriptor of the skin file, opened without waiting (a FIFO or a device named like a skin is
// refused at once, never read); the reasons read like libzip's own.
int openArchiveFile(const QString& path)
{
    try {
        return Support::openRegularFile(path);
    } catch (const Support::RegularFileError& error) {
        switch (error.kind) {
        case Support::RegularFileError::Kind::notFound:
            throw SkinError::unreadableArchive(errorText(ZIP_ER_NOENT));
        case Support::RegularFileError::Kind::notRegularFile:
            throw SkinError::unreadableArchive(QStringLiteral("Not a regular file"));
        case Support::RegularFileError::Kind::tooLarge:
        case Support::RegularFileError::Kind::unreadable:
            break;
        }
        throw SkinError::unreadableArchive(errorText(ZIP_ER_OPEN));
    }
}

// Up to `size` bytes of the file at `offset`; fewer at its end, none on an error.
QByteArray readAt(int fd, std::int64_t offset, std::int64_t size)
{
    QByteArray bytes(qsizetype(size), Qt::Uninitialized);
    const Support::PositionalRead read = Support::readAt(fd, offset, bytes.data(), size);
    if (read.failed)
        return QByteArray();
    bytes.truncate(qsizetype(read.bytes));
    return bytes;
}

} // namespace

QHash<QString, QByteArray> readFile(const QString& path, const SkinArchive::Limits& limits)
{
    const int fd = openArchiveFile(path);
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        ::close(fd);
        throw SkinError::unreadableArchive(errorText(ZIP_ER_READ));
    }
    try {
        refuseLongDirectory(std::int64_t(info.st_size), [fd](std::int64_t offset, std::int64_t size) {
            return readAt(fd, offset, size);
        });
    } catch (...) {
        ::close(fd);
        throw;
    }
    // The stream takes the descriptor (close-on-exec, as opened) and the source the stream.
    FILE* stream = ::fdopen(fd, "rb");
    if (!stream) {
        ::close(fd);
        throw SkinError::unreadableArchive(errorText(ZIP_ER_OPEN));
    }
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_filep_create(stream, 0, -1, &error);
    if (!source) {
        std::fclose(stream);
        const QString text = errorText(&error);
        zip_error_fini(&error);
        throw SkinError::unreadableArchive(text);
    }
    zip_error_fini(&error);
    const ArchiveHandle archive = openSource(source);
    return readMembers(archive.get(), limits);
}

QHash<QString, QByteArray> readBuffer(QByteArrayView bytes, const SkinArchive::Limits& limits)
{
    refuseLongDirectory(bytes.size(), [bytes](std::int64_t offset, std::int64_t size) {
        if (offset < 0 || offset >= bytes.size())
            return QByteArray();
        return bytes.sliced(offset, std::min<std::int64_t>(size, bytes.size() - offset)).toByteArray();
    });
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes.data(), zip_uint64_t(bytes.size()), 0, &error);
    if (!source) {
        const QString text = errorText(&error);
        zip_error_fini(&error);
        throw SkinError::unreadableArchive(text);
    }
    zip_error_fini(&error);
    const ArchiveHandle archive = openSource(source);
    return readMembers(archive.get(), limits);
}

} // namespace SkinKit::ZipArchiveReader
