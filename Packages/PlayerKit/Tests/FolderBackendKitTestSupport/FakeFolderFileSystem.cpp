/*
 * Answers isReadable and list from tables filled by addFolder, failListing, makeUnreadable and
 * alias. Every lookup first goes through resolved(), which rewrites aliased prefixes, so an
 * aliased path gets the target folder's listing, failure or unreadable flag. The listing counter,
 * however, is keyed by the path as asked. The static item builders produce entries with read
 * attributes for files and folders, and without them for unreadableItem.
 */
#include "FolderBackendKitTestSupport/FakeFolderFileSystem.h"

namespace FolderBackendKitTestSupport {

using FolderBackendKit::FolderListingError;

FakeFolderFileSystem::Item FakeFolderFileSystem::file(const QString& name, qint64 size,
                                                      FolderBackendKit::FolderDate modified)
{
    Item item;
    item.name = name;
    item.attributesRead = true;
    item.isRegularFile = true;
    item.size = size;
    item.modified = modified;
    return item;
}

FakeFolderFileSystem::Item FakeFolderFileSystem::folder(const QString& name, quint64 inode)
{
    Item item;
    item.name = name;
    item.attributesRead = true;
    item.isDirectory = true;
    // Every folder uses device 1, so the inode alone tells folders apart. A folder item and an
    // addFolder call with the same inode yield equal identities.
    item.identity = Identity{1, inode};
    return item;
}

FakeFolderFileSystem::Item FakeFolderFileSystem::unreadableItem(const QString& name)
{
    Item item;
    item.name = name;
    item.attributesRead = false;
    return item;
}

void FakeFolderFileSystem::addFolder(const QString& path, quint64 inode, const QList<Item>& items)
{
    folders_.insert(path, Listing{Identity{1, inode}, items});
}

void FakeFolderFileSystem::failListing(const QString& path)
{
    failing_.insert(path);
}

void FakeFolderFileSystem::makeUnreadable(const QString& path)
{
    unreadable_.insert(path);
}

void FakeFolderFileSystem::alias(const QString& from, const QString& to)
{
    aliases_.insert(from, to);
}

int FakeFolderFileSystem::listings(const QString& path) const
{
    return listings_.value(path);
}

// Repeats passes until no alias applies, so chained aliases resolve fully. For example, with
// alias("/m/A/Album/Loop", "/m/A/Album"), the path "/m/A/Album/Loop/x" becomes "/m/A/Album/x". The
// prefix must match a whole segment, so "/m/A/AlbumX" is left alone.
QString FakeFolderFileSystem::resolved(const QString& path) const
{
    QString current = path;
    for (bool changed = true; changed;) {
        changed = false;
        for (auto it = aliases_.cbegin(); it != aliases_.cend(); ++it) {
            if (current == it.key() || current.startsWith(it.key() + u'/')) {
                current = it.value() + current.mid(it.key().size());
                changed = true;
            }
        }
    }
    return current;
}

bool FakeFolderFileSystem::isReadable(const QString& path) const
{
    return !unreadable_.contains(resolved(path));
}

FolderBackendKit::FolderFileSystem::Listing FakeFolderFileSystem::list(const QString& path) const
{
    // The count is keyed by the asked path and is taken before resolving, so listings that then
    // throw are counted too.
    ++listings_[path];
    const QString real = resolved(path);
    const auto found = folders_.constFind(real);
    // A folder that was never added is reported exactly like one marked failing. The error carries
    // the asked path, not the resolved one.
    if (failing_.contains(real) || found == folders_.cend())
        throw FolderListingError(FolderListingError::Kind::notListable, path, QStringLiteral("Permission denied"));
    return *found;
}

} // namespace FolderBackendKitTestSupport
