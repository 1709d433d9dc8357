/*
 * Keeps cache files' modification dates at whole-millisecond precision and uses them for age-based
 * eviction. setModified writes one millisecond date as both access and modification time,
 * modifiedMillis reads it back truncated to the same unit, list gathers one suffix's files with
 * their dates and sizes, and evict deletes the oldest of those. Every step is a blocking POSIX or
 * Qt file call whose failure is reported as false or nothing.
 */
#include "SkinMuseum/MuseumCacheFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>

namespace SkinMuseum {

bool MuseumCacheFolder::setModified(const QString& path, const QDateTime& date)
{
    if (!date.isValid())
        return false;
    const qint64 millis = date.toMSecsSinceEpoch();
    // Floor division keeps the nanosecond field within 0 to 999 ms for dates before the epoch:
    // -1500 ms becomes -2 s plus 500 ms.
    qint64 seconds = millis / 1000;
    qint64 rest = millis % 1000;
    if (rest < 0) {
        rest += 1000;
        seconds -= 1;
    }
    timespec times[2];
    times[0].tv_sec = time_t(seconds);
    times[0].tv_nsec = long(rest * 1000000);
    times[1] = times[0];
    const QByteArray native = QFile::encodeName(path);
    return ::utimensat(AT_FDCWD, native.constData(), times, 0) == 0;
}

std::optional<qint64> MuseumCacheFolder::modifiedMillis(const QString& path)
{
    struct stat status {};
    const QByteArray native = QFile::encodeName(path);
    if (::stat(native.constData(), &status) != 0)
        return std::nullopt;
    // Truncating to milliseconds reads back exactly what setModified wrote.
    return qint64(status.st_mtim.tv_sec) * 1000 + qint64(status.st_mtim.tv_nsec / 1000000);
}

std::optional<QList<MuseumCacheFolder::Entry>> MuseumCacheFolder::list(const QString& directory, const QString& suffix)
{
    QDir folder(directory);
    if (!folder.exists())
        return std::nullopt;
    const QFileInfoList infos = folder.entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    QList<Entry> entries;
    for (const QFileInfo& info : infos) {
        if (info.suffix() != suffix)
            continue;
        Entry entry;
        entry.path = info.absoluteFilePath();
        // An unreadable date keeps the distant-past default, so evict deletes that file first.
        if (const auto millis = modifiedMillis(entry.path))
            entry.modifiedMillis = *millis;
        entry.bytes = std::max<qint64>(0, info.size());
        entries.append(std::move(entry));
    }
    return entries;
}

void MuseumCacheFolder::evict(QList<Entry> entries, qint64 maxEntries, qint64 maxBytes)
{
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.modifiedMillis < b.modifiedMillis; });
    qint64 total = 0;
    for (const Entry& entry : entries)
        total += entry.bytes;
    qint64 remaining = entries.size();
    // Example: sizes 10, 20 and 30 bytes, oldest first, with maxEntries 2 and maxBytes 100: three
    // remain, so the 10-byte file goes; then two remain holding 50 bytes, so it stops.
    for (const Entry& entry : entries) {
        if (remaining <= maxEntries && total <= maxBytes)
            return;
        QFile::remove(entry.path);
        total -= entry.bytes;
        remaining -= 1;
    }
}

} // namespace SkinMuseum
