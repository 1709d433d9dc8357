/*
 * Finds the skin archives below a corpus folder, orders them and hashes them. scan() walks the
 * tree with QDirIterator and, for the root and each folder it enters, reads that folder again raw
 * through reportUndecodableNames() to warn about names Qt cannot decode. Each archive's relative
 * path comes from its resolved path when that lies inside the resolved root; paths already listed
 * are dropped, and the rest are stable-sorted by orderKey(). files() then streams each entry
 * through md5Hex(). The report calls orderKey() too, so its sample follows the same order as the
 * listing.
 */
#include "SkinKit/Tooling/CorpusListing.h"

#include "Support/EscapedBytes.h"
#include "Support/Logging.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <numeric>

TAVLEN_LOGGING_CATEGORY(lcCorpus, "Corpus")

namespace SkinKit {

namespace {

// Only the last suffix counts, in any case: "Skin.WSZ" matches, "skin.wsz.bak" (suffix "bak") does
// not.
bool isArchiveName(const QFileInfo& info)
{
    const QString suffix = info.suffix().toLower();
    return suffix == QLatin1String("wsz") || suffix == QLatin1String("zip");
}

// Qt's directory enumeration passes over names that are not valid UTF-8 without a word, so each
// folder it enters is read once more here, raw, to name what it left out: archives and folders
// (whose archives are then out of reach too).
void reportUndecodableNames(const QString& folder)
{
    // encodeName gives the bytes the file system holds for this folder, so opendir opens the same
    // folder Qt is enumerating.
    const QByteArray folderBytes = QFile::encodeName(folder);
    DIR* dir = opendir(folderBytes.constData());
    if (dir == nullptr)
        return;
    while (const dirent* entry = readdir(dir)) {
        const QByteArray raw(entry->d_name);
        // Names starting with "." are hidden entries that the enumeration skips anyway, and valid
        // UTF-8 names were already seen by Qt, so neither is reported.
        if (raw.startsWith('.') || Support::isValidUtf8(raw))
            continue;
        // With AT_SYMLINK_NOFOLLOW a link to a folder is not counted as a folder, and a failed
        // fstatat also counts as "not a folder".
        struct stat status {};
        const bool isFolder = fstatat(dirfd(dir), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0
            && S_ISDIR(status.st_mode);
        // Lowercased so that ".WSZ" and ".Zip" are caught as well.
        const QByteArray lower = raw.toLower();
        if (isFolder || lower.endsWith(".wsz") || lower.endsWith(".zip"))
            qCWarning(lcCorpus).noquote()
                << (isFolder ? "skipping a folder whose name is not UTF-8:"
                             : "skipping an archive whose name is not UTF-8:")
                << Support::escapedBytes(folderBytes + '/' + raw);
    }
    closedir(dir);
}

} // namespace

// NFC first, so that precomposed and decomposed spellings of a name get the same key. Comparing
// UCS-4 lists compares code points, whereas UTF-16 units would put characters above U+FFFF before
// U+E000..U+FFFF.
QList<uint> CorpusListing::orderKey(const QString& path)
{
    return path.normalized(QString::NormalizationForm_C).toUcs4();
}

QList<CorpusListing::Entry> CorpusListing::scan(const QString& root)
{
    // Resolved so that resolved archive paths can be matched against it. The trailing "/" stops
    // "/corpus" from matching "/corpus2/x.wsz".
    QString prefix = QFileInfo(root).canonicalFilePath();
    if (!prefix.endsWith(QLatin1Char('/')))
        prefix += QLatin1Char('/');
    const QDir rootDir(root);

    QList<Entry> entries;
    QSet<QString> listed;
    // The iterator never yields the root itself, so the root gets its raw check here, and only
    // when it exists.
    if (rootDir.exists())
        reportUndecodableNames(root);
    QDirIterator it(root, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        if (info.isDir()) {
            // Entered by the enumeration unless it is a link.
            if (!info.isSymLink())
                reportUndecodableNames(info.filePath());
            continue;
        }
        // isFile() follows links, so a link to an archive is kept, while a dangling link or a
        // folder named "x.zip" is skipped.
        if (!isArchiveName(info) || !info.isFile())
            continue;
        const QString resolved = info.canonicalFilePath();
        // A link leading out of the corpus keeps its own place in the tree: its bare file name
        // could collide with another entry's path.
        const QString relative = !resolved.isEmpty() && resolved.startsWith(prefix)
            ? resolved.mid(prefix.size())
            : rootDir.relativeFilePath(info.filePath());
        // The first copy met wins and keeps its enumerated url; a link resolving to "a.wsz" inside
        // the corpus adds nothing once "a.wsz" is listed.
        if (listed.contains(relative))
            continue;
        listed.insert(relative);
        entries.append(Entry {relative, info.filePath()});
    }

    // Keys are built once per entry rather than once per comparison.
    std::vector<QList<uint>> keys;
    keys.reserve(size_t(entries.size()));
    for (const Entry& entry : entries)
        keys.push_back(orderKey(entry.path));
    std::vector<size_t> order(entries.size());
    std::iota(order.begin(), order.end(), size_t(0));
    // Stable, so two different strings with the same NFC key keep their enumeration order.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return std::lexicographical_compare(keys[a].begin(), keys[a].end(), keys[b].begin(),
                                            keys[b].end());
    });
    QList<Entry> sorted;
    sorted.reserve(entries.size());
    for (const size_t index : order)
        sorted.append(entries[qsizetype(index)]);
    return sorted;
}

std::optional<QString> CorpusListing::md5Hex(const QString& filePath)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QCryptographicHash hash(QCryptographicHash::Md5);
    // addData() reads the device in chunks and gives false on a read error, so a file that fails
    // partway through gets no hash.
    if (!hash.addData(&file))
        return std::nullopt;
    return QString::fromLatin1(hash.result().toHex());
}

QList<CorpusFile> CorpusListing::files(const QList<Entry>& entries)
{
    QList<CorpusFile> files;
    files.reserve(entries.size());
    for (const Entry& entry : entries) {
        const QFileInfo info(entry.url);
        const std::optional<QString> md5 = md5Hex(entry.url);
        // When md5Hex() fails, the fallback is the MD5 of the path's UTF-8 text.
        files.append(CorpusFile {
            entry.path,
            md5 ? *md5
                : QString::fromLatin1(
                      QCryptographicHash::hash(entry.path.toUtf8(), QCryptographicHash::Md5).toHex()),
            info.exists() ? info.size() : 0,
        });
    }
    return files;
}

} // namespace SkinKit
