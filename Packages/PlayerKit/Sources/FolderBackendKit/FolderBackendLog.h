// The log category of the folder backend and its watcher, "co.quorbel.tavlen.FolderBackend";
// defined in FolderBackend.cpp.
#pragma once

#include <QLoggingCategory>

namespace FolderBackendKit {
Q_DECLARE_LOGGING_CATEGORY(lcFolderBackend)
}
