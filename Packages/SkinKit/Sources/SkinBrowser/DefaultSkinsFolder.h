// Where the skins folder lives when the user has chosen none: "Tavlen/Skins" below the home
// folder. The skin library controller creates and adopts it; the app delegate asks whether the
// chosen folder holds any skin to decide what the welcome window offers.
//
// Paths are absolute local paths. Stateless; any thread.
#pragma once

#include <QLatin1String>
#include <QString>

namespace SkinBrowser {

class DefaultSkinsFolder {
public:
    DefaultSkinsFolder() = delete;

    static constexpr QLatin1String relativePath{"Tavlen/Skins"};

    // `home` with relativePath appended; no file-system access.
    static QString url(const QString& home);

    // Makes sure a folder is at `path`: returns it when one is there (a link to a folder
    // counts), creates it with its missing parents when nothing is there. Throws
    // SkinsFolderError notAFolder when something else is there (a file, a dangling link), or
    // cannotCreate with the system's reason; never deletes or renames what is there.
    static QString ensure(const QString& path);

    // True when no ".wsz" archive (any case, at any depth, hidden names skipped) is below
    // `folder`, or the folder cannot be listed (missing, unreadable, not a folder). Never throws.
    static bool hasNoSkins(const QString& folder);
};

} // namespace SkinBrowser
