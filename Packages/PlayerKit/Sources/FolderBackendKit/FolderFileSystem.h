// The walk's view of the file system: whether a folder can be read, and one folder's listing
// with the attributes of each item. A seam so that tests can make listings fail, roots
// unreadable, attributes unreadable and folders loop (tests run as root, where permission bits
// stop nothing, and a folder loop needs a bind mount).
//
// Calls are blocking and made from the walk's worker thread; an implementation is shared
// between walks and must be safe to call from several threads at once.
#pragma once

#include "FolderBackendKit/FolderDate.h"
#include "Support/UserFacingError.h"

#include <QList>
#include <QString>

#include <optional>

namespace FolderBackendKit {

// A folder that cannot be listed.
class FolderListingError : public Support::UserFacingError {
public:
    enum class Kind { notListable };
    FolderListingError(Kind kind, QString path, QString reason)
        : kind(kind), path(std::move(path)), reason(std::move(reason))
    {
    }
    QString description() const override;
    Kind kind;
    QString path;
    QString reason; // the system's text
};

class FolderFileSystem {
public:
    // A folder's identity on its device (st_dev, st_ino), to notice a folder met twice.
    struct Identity {
        quint64 device = 0;
        quint64 inode = 0;
        bool operator==(const Identity&) const = default;
    };

    // One listed item, hidden items (names starting with ".") left out.
    struct Item {
        QString name; // the name as text; invalid UTF-8 bytes shown as U+FFFD
        bool nameIsValid = true; // false when the raw name is not valid UTF-8
        bool attributesRead = false; // false: no link, no folder, size 0, distant past
        bool isDirectory = false; // a real folder; never true for a symbolic link
        bool isSymlink = false;
        bool isDanglingLink = false; // a link whose target cannot be read
        bool isRegularFile = false; // a plain file: no link, folder, pipe, device or socket
        qint64 size = 0; // bytes; a link's target's when it can be read
        FolderDate modified = FolderDates::distantPast; // likewise
        std::optional<Identity> identity; // of a folder
    };

    struct Listing {
        std::optional<Identity> identity; // of the listed folder itself
        QList<Item> items; // in the system's order; the walk sorts them
    };

    virtual ~FolderFileSystem() = default;

    // Whether the process may read the object at `path` (access(R_OK)).
    virtual bool isReadable(const QString& path) const = 0;

    // The folder's items. Throws FolderListingError when it cannot be listed.
    virtual Listing list(const QString& path) const = 0;
};

} // namespace FolderBackendKit
