// The log category of the folder walk and the indexer, "co.quorbel.tavlen.FolderIndexer";
// defined in FolderIndexer.cpp.
#pragma once

#include <QLoggingCategory>

namespace FolderBackendKit {
Q_DECLARE_LOGGING_CATEGORY(lcFolderIndexer)
}
