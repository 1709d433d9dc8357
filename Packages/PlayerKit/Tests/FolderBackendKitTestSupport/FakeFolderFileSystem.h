// A file system in memory for the walk's error paths: folders whose listing fails, a root that
// cannot be read, items whose attributes cannot be read, and folders that reach an ancestor
// again (what a bind mount does). Paths are absolute texts; an alias maps every path below one
// folder onto another folder, so "/m/A/Album/Loop/..." can list what "/m/A/Album/..." lists.
#pragma once

#include "FolderBackendKit/FolderFileSystem.h"

#include <QHash>
#include <QSet>

#include <atomic>

namespace FolderBackendKitTestSupport {

class FakeFolderFileSystem : public FolderBackendKit::FolderFileSystem {
public:
    // Items for listings.
    static Item file(const QString& name, qint64 size = 1, FolderBackendKit::FolderDate modified = 1000);
    static Item folder(const QString& name, quint64 inode);
    static Item unreadableItem(const QString& name);

    // The folder at `path` with its own inode, listing `items`.
    void addFolder(const QString& path, quint64 inode, const QList<Item>& items);
    void failListing(const QString& path);
    void makeUnreadable(const QString& path);
    // Paths below `from` are listed as the same paths below `to`.
    void alias(const QString& from, const QString& to);

    int listings(const QString& path) const;

    bool isReadable(const QString& path) const override;
    Listing list(const QString& path) const override;

private:
    QString resolved(const QString& path) const;

    QHash<QString, Listing> folders_;
    QSet<QString> failing_;
    QSet<QString> unreadable_;
    QHash<QString, QString> aliases_;
    mutable QHash<QString, int> listings_;
};

} // namespace FolderBackendKitTestSupport
