/*
 * Builds the two kinds of skins-folder failure through named factories over a private constructor
 * and turns each into a sentence for the user: notAFolder names the path alone, while cannotCreate
 * adds the system's reason.
 */
#include "SkinBrowser/SkinsFolderError.h"

namespace SkinBrowser {

SkinsFolderError::SkinsFolderError(Kind kind, QString path, QString reason)
    : kind(kind), path_(std::move(path)), reason_(std::move(reason))
{
}

SkinsFolderError SkinsFolderError::notAFolder(QString path)
{
    // notAFolder carries an empty reason, and description never reads it.
    return SkinsFolderError(Kind::notAFolder, std::move(path), QString());
}

SkinsFolderError SkinsFolderError::cannotCreate(QString path, QString reason)
{
    return SkinsFolderError(Kind::cannotCreate, std::move(path), std::move(reason));
}

QString SkinsFolderError::description() const
{
    switch (kind) {
    case Kind::notAFolder:
        return QStringLiteral("\u201C") + path_ + QStringLiteral("\u201D exists and is not a folder.");
    case Kind::cannotCreate:
        // reason_ is appended as given, so an empty reason leaves the sentence ending after the
        // colon.
        return QStringLiteral("The folder \u201C") + path_ + QStringLiteral("\u201D could not be created: ") + reason_;
    }
    return {};
}

} // namespace SkinBrowser
