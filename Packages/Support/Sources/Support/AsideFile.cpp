/*
 * Finds the first unused ".corrupt" name beside a path, counting up from 2, and renames whatever
 * lies at the path to it.
 */
#include "Support/AsideFile.h"

#include <QDir>
#include <QFileInfo>

namespace Support {

QString AsideFile::freeName(const QString& path)
{
    const auto taken = [](const QString& candidate) {
        const QFileInfo info(candidate);
        // QFileInfo::exists follows links, so a dangling link looks absent; checking isSymLink too
        // keeps its name from being chosen and overwritten.
        return info.exists() || info.isSymLink();
    };
    QString candidate = path + QStringLiteral(".corrupt");
    // Numbering starts at 2, with the unnumbered name counting as the first.
    for (int n = 2; taken(candidate); ++n)
        candidate = path + u'.' + QString::number(n) + QStringLiteral(".corrupt");
    return candidate;
}

std::optional<QString> AsideFile::moveAside(const QString& path)
{
    const QString aside = freeName(path);
    if (!QDir().rename(path, aside))
        return std::nullopt;
    return aside;
}

} // namespace Support
