/*
 * Builds the skins window's text: count labels, elapsed-time labels, a file's path relative to a
 * folder, and a folder joined with a relative path. relativePath compares paths resolved along
 * their deepest existing ancestor, so a link or a not-yet-existing tail still matches.
 */
#include "SkinBrowser/SkinBrowserFormat.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QStringList>

#include <cmath>

namespace SkinBrowser {

namespace {

QString skinBrowserCountText(qint64 value)
{
    // Groups digits in the United States English style, so 12345 gives "12,345".
    const QString formatted = QLocale(QLocale::English, QLocale::UnitedStates).toString(value);
    return formatted.isEmpty() ? QString::number(value) : formatted;
}

// The path with links resolved along its deepest existing ancestor, the rest appended as is.
QString skinBrowserResolvedPath(const QString& path)
{
    const QString cleaned = QDir::cleanPath(path);
    QString prefix = cleaned;
    QString rest;
    // Walks up one component at a time: for "/a/b/c" with only "/a" existing, the rest grows to
    // "c", then "b/c", and the answer is canonical("/a") + "/b/c".
    while (true) {
        const QString canonical = QFileInfo(prefix).canonicalFilePath();
        if (!canonical.isEmpty())
            return rest.isEmpty() ? canonical : QDir::cleanPath(canonical + QLatin1Char('/') + rest);
        const qsizetype slash = prefix.lastIndexOf(QLatin1Char('/'));
        if (slash < 0)
            return cleaned;
        const QString last = prefix.mid(slash + 1);
        rest = rest.isEmpty() ? last : last + QLatin1Char('/') + rest;
        // A slash at index 0 leaves the root "/" as the next prefix.
        prefix = slash == 0 ? QStringLiteral("/") : prefix.left(slash);
    }
}

} // namespace

QString SkinBrowserFormat::countLabel(std::optional<qint64> matching, std::optional<qint64> total, bool isFiltered)
{
    // A zero count on either side wins over filtering.
    if ((total && *total == 0) || (matching && *matching == 0))
        return QStringLiteral("No skins");
    if (isFiltered) {
        if (!matching || !total)
            return QString();
        return skinBrowserCountText(*matching) + QStringLiteral(" of ") + skinBrowserCountText(*total) +
               QStringLiteral(" skins");
    }
    // Unfiltered, the total is preferred over the matching count.
    const std::optional<qint64> shown = total ? total : matching;
    if (!shown)
        return QString();
    return skinBrowserCountText(*shown) + QStringLiteral(" skins");
}

std::optional<QString> SkinBrowserFormat::elapsedLabel(std::optional<std::chrono::nanoseconds> duration)
{
    if (!duration)
        return std::nullopt;
    double milliseconds = std::round(static_cast<double>(duration->count()) / 1e6);
    if (milliseconds == 0)
        milliseconds = 0; // no "-0"
    return QString::number(milliseconds, 'f', 0) + QStringLiteral(" ms");
}

std::optional<QString> SkinBrowserFormat::relativePath(const QString& file, const QString& folder)
{
    const QStringList fileParts = skinBrowserResolvedPath(file).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const QStringList folderParts = skinBrowserResolvedPath(folder).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // The folder must be a strict component prefix, so the folder itself gives nothing.
    if (folderParts.size() >= fileParts.size())
        return std::nullopt;
    for (qsizetype i = 0; i < folderParts.size(); ++i) {
        if (fileParts.at(i) != folderParts.at(i))
            return std::nullopt;
    }
    return fileParts.mid(folderParts.size()).join(QLatin1Char('/'));
}

QString SkinBrowserFormat::fileURL(const QString& folder, const QString& path)
{
    // Joins with exactly one slash: "/skins" and "/skins/" with "a.wsz" both give "/skins/a.wsz".
    if (folder.endsWith(QLatin1Char('/')))
        return folder + path;
    return folder + QLatin1Char('/') + path;
}

} // namespace SkinBrowser
