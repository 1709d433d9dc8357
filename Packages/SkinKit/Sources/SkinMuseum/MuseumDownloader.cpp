/*
 * Downloads one museum skin into the museum folder under the skins folder without overwriting a
 * file. download() prepares a staging folder. downloaderRun then fetches the archive with a GET,
 * writes it to a uniquely named staging file while hashing it, and rejects an MD5 that differs
 * from the skin's. It asks the optional lookup whether a file with the same SHA-256 is already
 * known, and otherwise moves the staging file under a sanitized, numbered name. Blocking file
 * steps run on a worker thread, and the staging file is deleted after every outcome.
 */
#include "SkinMuseum/MuseumDownloader.h"

#include "SkinMuseum/MuseumError.h"
#include "SkinMuseum/MuseumFileError.h"
#include "SkinMuseum/MuseumTransport.h"
#include "SkinMuseum/MuseumSend.h"

#include "Support/AtomicFile.h"
#include "Support/ThreadHop.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextBoundaryFinder>
#include <QUuid>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace SkinMuseum {

namespace {

struct DownloaderDigests {
    QString md5;
    QString sha256;
};

struct DownloaderPlacement {
    bool added = false;
    QString path;
};

QString downloaderErrnoText(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// Creates the staging folder, then deletes leftovers of interrupted downloads in it (failures
// ignored): a live staging file exists only from the end of its body to its move.
void downloaderPrepareStaging(const QString& staging)
{
    if (!QDir().mkpath(staging))
        throw MuseumFileError(MuseumFileError::Kind::folderNotCreated, staging, {});
    // Only files older than stagingLeftoverAge go, so staging files of downloads still in flight
    // are left alone.
    const QDateTime cutoff =
        QDateTime::currentDateTimeUtc().addSecs(-std::chrono::seconds(MuseumDownloader::stagingLeftoverAge).count());
    const QFileInfoList infos =
        QDir(staging).entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& info : infos) {
        // Symlinks and non-regular entries are skipped.
        if (info.isFile() && !info.isSymLink() && info.lastModified() < cutoff)
            QFile::remove(info.absoluteFilePath());
    }
}

DownloaderDigests downloaderStage(const QString& stagingFile, const QByteArray& body)
{
    Support::AtomicFile::write(stagingFile, body);
    // Both digests come from the in-memory body, the same bytes just written.
    return DownloaderDigests{
        QString::fromLatin1(QCryptographicHash::hash(body, QCryptographicHash::Md5).toHex()),
        QString::fromLatin1(QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex()),
    };
}

// The same bytes as `body`: sizes first, the file read only when they match.
bool downloaderHoldsSameBytes(const QString& path, const QByteArray& body)
{
    struct stat status {};
    // stat follows links, so a symlink to an identical regular file also counts as a match.
    if (::stat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    if (qint64(status.st_size) != body.size())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    return file.error() == QFileDevice::NoError && bytes == body;
}

DownloaderPlacement downloaderPlace(const QString& stagingFile, const QString& museumFolder, const QString& stem,
                                    const QByteArray& body)
{
    const QDir folder(museumFolder);
    // Names run stem.wsz, stem-2.wsz, stem-3.wsz and on; the loop ends only on a move, a match or
    // a thrown error.
    for (qint64 n = 1;; ++n) {
        const QString name = n == 1 ? stem + QStringLiteral(".wsz") : stem + QStringLiteral("-%1.wsz").arg(n);
        const QString candidate = folder.filePath(name);
        struct stat status {};
        // lstat, so a dangling symlink still marks the name as taken.
        if (::lstat(QFile::encodeName(candidate).constData(), &status) == 0) {
            if (downloaderHoldsSameBytes(candidate, body))
                return DownloaderPlacement{false, candidate};
            continue;
        }
        const int code = MuseumDownloader::moveWithoutReplacing(stagingFile, candidate);
        if (code == 0)
            return DownloaderPlacement{true, candidate};
        // Another writer took the name between lstat and the move, so the next number is tried.
        if (code == EEXIST)
            continue;
        throw MuseumFileError(MuseumFileError::Kind::notMoved, candidate, downloaderErrnoText(code));
    }
}

// The steps between the staging folder and the answer; the caller deletes the staging file.
QCoro::Task<MuseumDownloadResult> downloaderRun(MuseumTransport& transport, qint64 maxBytes,
                                                std::optional<QString> userAgent, MuseumSkin skin,
                                                QString museumFolder, QString stagingFile,
                                                MuseumDownloading::ExistingLookup existing)
{
    MuseumRequest request;
    request.method = "GET";
    request.url = skin.downloadURL;
    if (userAgent)
        request.headers = {{"User-Agent", userAgent->toUtf8()}};
    request.idleTimeout = MuseumDownloader::requestTimeout;
    request.deadline = MuseumDownloader::downloadDeadline;
    request.maxBodyBytes = maxBytes;

    // Here an over-long body fails as tooLarge, and the request carries both an idle timeout and
    // an overall deadline.
    auto sending = museumSend(transport, std::move(request), MuseumError::tooLarge());
    MuseumResponse response = co_await std::move(sending);
    if (response.status < 200 || response.status > 299)
        throw MuseumError::http(response.status);
    const QByteArray body = std::move(response.body);
    // Checked again after the send, so the size cap holds however museumSend enforces
    // maxBodyBytes.
    if (body.size() > maxBytes)
        throw MuseumError::tooLarge();

    auto staging = Support::runOnWorker([stagingFile, body] { return downloaderStage(stagingFile, body); });
    const DownloaderDigests digests = co_await std::move(staging);
    // The hex digest is lowercase, so the skin's MD5 is lowered before comparing.
    if (digests.md5 != skin.md5.toLower())
        throw MuseumError::checksumMismatch();

    if (existing) {
        auto looking = existing(digests.sha256);
        const std::optional<QString> known = co_await std::move(looking);
        // A known path that no longer exists falls through to placing the new file.
        if (known) {
            auto checking = Support::runOnWorker([path = *known] { return QFileInfo::exists(path); });
            const bool present = co_await std::move(checking);
            if (present)
                co_return MuseumDownloadResult::alreadyHad(*known);
        }
    }

    const QString name = MuseumDownloader::sanitizedFilename(skin.filename, skin.md5);
    // sanitizedFilename always ends in ".wsz", so chopping four characters leaves the stem that
    // downloaderPlace numbers.
    const QString stem = name.chopped(4);
    auto placing = Support::runOnWorker(
        [stagingFile, museumFolder, stem, body] { return downloaderPlace(stagingFile, museumFolder, stem, body); });
    const DownloaderPlacement placement = co_await std::move(placing);
    co_return placement.added ? MuseumDownloadResult::added(placement.path)
                              : MuseumDownloadResult::alreadyHad(placement.path);
}

// The grapheme clusters of `text`.
QStringList downloaderClusters(const QString& text)
{
    QStringList clusters;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    // Each boundary closes the cluster that began at the previous one; the end > start guard skips
    // a boundary reported at the current position.
    while (finder.toNextBoundary() >= 0) {
        const qsizetype end = finder.position();
        if (end > start)
            clusters.append(text.mid(start, end - start));
        start = end;
    }
    return clusters;
}

bool downloaderIsReplaced(char32_t c)
{
    if (c == u'/' || c == u'\\' || c == u':')
        return true;
    if ((c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029)
        return true; // line breaks
    if (c == u'\t')
        return false; // trimmed at the ends, replaced inside later
    return c <= 0x1F || (c >= 0x7F && c <= 0x9F); // other controls
}

bool downloaderIsBlank(QChar c)
{
    // Tab is listed on its own because its category is control, not space separator.
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

QString downloaderTrimmed(QString text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && downloaderIsBlank(text.at(begin)))
        ++begin;
    while (end > begin && downloaderIsBlank(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

bool downloaderOnlyDotsAndUnderscores(const QString& text)
{
    for (const QChar c : text)
        if (c != u'.' && c != u'_')
            return false;
    return true;
}

} // namespace

MuseumDownloader::MuseumDownloader(MuseumTransport& transport, qint64 maxBytes, std::optional<QString> userAgent)
    : transport_(&transport), maxBytes_(maxBytes), userAgent_(std::move(userAgent))
{
}

QCoro::Task<MuseumDownloadResult> MuseumDownloader::download(MuseumSkin skin, QString skinsFolder,
                                                             ExistingLookup existing)
{
    if (!skin.isAcceptable())
        throw MuseumError::decoding();
    const QString museumFolder = QDir(skinsFolder).filePath(QString::fromLatin1(folderName));
    const QString staging = QDir(museumFolder).filePath(QString::fromLatin1(partialFolderName));
    auto preparing = Support::runOnWorker([staging] { downloaderPrepareStaging(staging); });
    co_await std::move(preparing);

    // A fresh UUID name per call keeps concurrent downloads from sharing a staging file.
    const QString stagingFile = QDir(staging).filePath(
        QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".wsz"));
    std::optional<MuseumDownloadResult> result;
    std::exception_ptr failure;
    // co_await is not allowed inside a catch handler, so the exception is stored and rethrown only
    // after the staging file is removed.
    try {
        auto running = downloaderRun(*transport_, maxBytes_, userAgent_, std::move(skin), museumFolder, stagingFile,
                                     std::move(existing));
        result = co_await std::move(running);
    } catch (...) {
        failure = std::current_exception();
    }
    // After a successful move the staging file is gone and this removal simply fails.
    auto removing = Support::runOnWorker([stagingFile] { QFile::remove(stagingFile); });
    co_await std::move(removing);
    if (failure)
        std::rethrow_exception(failure);
    co_return std::move(*result);
}

int MuseumDownloader::moveWithoutReplacing(const QString& from, const QString& to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    // RENAME_NOREPLACE fails with EEXIST when the target exists, making the check and the move one
    // step.
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    const int code = errno;
    // EINVAL or ENOSYS means the kernel or filesystem lacks the no-replace rename; link also
    // refuses an existing target, so the fallback keeps the same guarantee.
    if (code != EINVAL && code != ENOSYS)
        return code;
    if (::link(source.constData(), target.constData()) != 0)
        return errno;
    ::unlink(source.constData());
    return 0;
}

QString MuseumDownloader::sanitizedFilename(const QString& name, const QString& fallback)
{
    constexpr qsizetype maxCharacters = 200;
    constexpr qsizetype maxBytes = 200;

    // 1. Separators, colons, line breaks and controls (but tab) become "_": a character that
    // starts with one as a whole (so CR LF is one "_"), and every other code point that is one
    // on its own, since a mark before a "/" makes one character with it but hides it from no one.
    QString text;
    text.reserve(name.size());
    // Every replaced code point lies in the BMP, so each code unit can be judged on its own.
    for (const QString& cluster : downloaderClusters(name)) {
        // Example: in "a\r\nb", CR LF is one cluster starting with CR, giving "a_b"; a "/"
        // followed by a combining mark becomes a single "_".
        if (downloaderIsReplaced(cluster.at(0).unicode())) {
            text += u'_';
            continue;
        }
        for (const QChar c : cluster)
            text += !c.isSurrogate() && downloaderIsReplaced(c.unicode()) ? u'_' : c;
    }
    // 2.–5.
    text = downloaderTrimmed(text);
    // Leading dots and underscores are stripped one whole cluster at a time, so "._.hidden"
    // becomes "hidden" and no mark is left orphaned.
    for (;;) {
        if (!text.startsWith(u'.') && !text.startsWith(u'_'))
            break;
        const QStringList clusters = downloaderClusters(text);
        text = text.mid(clusters.value(0).size());
    }
    // The suffix is dropped once, case-insensitively: "Skin.WSZ" becomes "Skin", and the next trim
    // removes any blank left before it.
    if (text.toLower().endsWith(QStringLiteral(".wsz")))
        text.chop(4);
    text = downloaderTrimmed(text);
    // 6.
    if (text.isEmpty() || downloaderOnlyDotsAndUnderscores(text))
        text = fallback;
    // Tabs left inside the name become "_" only now, after the trims have removed those at the
    // ends.
    text.replace(u'\t', u'_');
    // 7. At most 200 characters, then whole characters off the end until 200 UTF-8 bytes.
    QStringList clusters = downloaderClusters(text);
    if (clusters.size() > maxCharacters)
        clusters.resize(maxCharacters);
    qsizetype bytes = 0;
    for (const QString& cluster : std::as_const(clusters))
        bytes += cluster.toUtf8().size();
    // Example: 150 clusters of a two-byte character make 300 bytes, so 50 are dropped, leaving 100
    // clusters and 200 bytes before the four-byte suffix.
    while (bytes > maxBytes && !clusters.isEmpty())
        bytes -= clusters.takeLast().toUtf8().size();
    const QString made = clusters.join(QString()) + QStringLiteral(".wsz");
    // Only a fallback can still bring a separator or NUL this far; such a name is no name.
    if (made.contains(u'/') || made.contains(QChar(0)))
        throw MuseumError::decoding();
    return made;
}

} // namespace SkinMuseum
