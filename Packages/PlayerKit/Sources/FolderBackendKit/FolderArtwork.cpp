#include "FolderBackendKit/FolderArtwork.h"

#include <QHash>

namespace FolderBackendKit {

const QStringList& FolderArtwork::coverNames()
{
    static const QStringList names{
        QStringLiteral("cover.jpg"), QStringLiteral("cover.jpeg"), QStringLiteral("cover.png"),
        QStringLiteral("folder.jpg"), QStringLiteral("folder.jpeg"), QStringLiteral("folder.png"),
        QStringLiteral("front.jpg"), QStringLiteral("front.png"), QStringLiteral("album.jpg"),
        QStringLiteral("album.png")};
    return names;
}

std::optional<MusicBackendKit::ArtworkRef> FolderArtwork::imageRef(const FolderWalk::Album& album)
{
    if (!album.folderPath)
        return std::nullopt;
    QHash<QString, QString> spelled; // lower case -> as on disk; the first spelling wins
    for (const QString& name : album.images) {
        const QString lower = name.toLower();
        if (!spelled.contains(lower))
            spelled.insert(lower, name);
    }
    for (const QString& cover : coverNames()) {
        if (const auto found = spelled.constFind(cover); found != spelled.cend())
            return MusicBackendKit::ArtworkRef(QStringLiteral("file:") + *album.folderPath + u'/' + *found);
    }
    if (album.nestedImage)
        return MusicBackendKit::ArtworkRef(QStringLiteral("file:") + *album.nestedImage);
    return std::nullopt;
}

} // namespace FolderBackendKit
