/*
 * Computes the default skins folder below a home path, makes sure a folder exists at a given path,
 * and tells whether a folder holds any .wsz archive; all three are static calls that share no
 * state.
 */
#include "SkinBrowser/DefaultSkinsFolder.h"

#include "SkinBrowser/SkinsFolderError.h"

#include "SkinLibrary/FolderScanner.h"

#include <QDir>
#include <QFile>

#include <filesystem>
#include <system_error>

#include <sys/stat.h>

namespace SkinBrowser {

QString DefaultSkinsFolder::url(const QString& home)
{
    return QDir::cleanPath(home + QLatin1Char('/') + relativePath);
}

QString DefaultSkinsFolder::ensure(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat link {};
    // lstat sees anything at the path, even a dangling link; stat then follows a link, so only a
    // folder or a link to one is returned as it is, and anything else throws.
    if (::lstat(native.constData(), &link) == 0) {
        struct stat target {};
        if (::stat(native.constData(), &target) == 0 && S_ISDIR(target.st_mode))
            return path;
        throw SkinsFolderError::notAFolder(path);
    }
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(native.toStdString()), error);
    if (error)
        throw SkinsFolderError::cannotCreate(path, QString::fromStdString(error.message()));
    return path;
}

bool DefaultSkinsFolder::hasNoSkins(const QString& folder)
{
    try {
        return SkinLibrary::FolderScanner::list(folder, {QStringLiteral("wsz")}).isEmpty();
    } catch (...) {
        return true;
    }
}

} // namespace SkinBrowser
