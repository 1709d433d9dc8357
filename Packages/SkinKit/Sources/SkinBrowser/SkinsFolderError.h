// The failure of making sure the skins folder exists (DefaultSkinsFolder::ensure).
#pragma once

#include "Support/UserFacingError.h"

#include <QString>

namespace SkinBrowser {

class SkinsFolderError : public Support::UserFacingError {
public:
    enum class Kind { notAFolder, cannotCreate };

    // Something that is not a folder (a file, a link to one, a dangling link) is at `path`.
    static SkinsFolderError notAFolder(QString path);
    // Creating the folder or one of its parents failed; `reason` is the system's.
    static SkinsFolderError cannotCreate(QString path, QString reason);

    QString description() const override;

    const QString& path() const { return path_; }
    const QString& reason() const { return reason_; }

    Kind kind;

private:
    SkinsFolderError(Kind kind, QString path, QString reason);

    QString path_;
    QString reason_;
};

} // namespace SkinBrowser
