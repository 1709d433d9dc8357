/*
 * Formats a listing failure's user-facing text from its path and the system's reason.
 */
#include "FolderBackendKit/FolderFileSystem.h"

namespace FolderBackendKit {

QString FolderListingError::description() const
{
    return QStringLiteral("The folder “%1” cannot be listed: %2.").arg(path, reason);
}

} // namespace FolderBackendKit
