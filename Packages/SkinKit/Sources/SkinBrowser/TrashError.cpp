/*
 * Builds the two trash failures through named factories and words them for the user: notFound
 * names only the file, while failed passes the system's reason through unchanged.
 */
#include "SkinBrowser/TrashError.h"

#include <QFileInfo>

namespace SkinBrowser {

TrashError::TrashError(Kind kind, QString path, QString reason)
    : kind(kind), path_(std::move(path)), reason_(std::move(reason))
{
}

TrashError TrashError::notFound(QString path)
{
    return TrashError(Kind::notFound, std::move(path), QString());
}

TrashError TrashError::failed(QString reason)
{
    // failed carries no path, so its description can only be the reason itself.
    return TrashError(Kind::failed, QString(), std::move(reason));
}

QString TrashError::description() const
{
    switch (kind) {
    case Kind::notFound:
        // Only the last component is shown: "skins/Blue.wsz" reads "The file “Blue.wsz” doesn’t
        // exist."
        return QStringLiteral("The file \u201C") + QFileInfo(path_).fileName() +
               QStringLiteral("\u201D doesn\u2019t exist.");
    case Kind::failed:
        return reason_;
    }
    return {};
}

} // namespace SkinBrowser
