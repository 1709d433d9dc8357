// The real file system: each folder listed once with opendir/readdir, each item read with one
// fstatat that does not follow links, plus one that does for a link's target. Names are the raw
// bytes, decoded strictly as UTF-8.
#pragma once

#include "FolderBackendKit/FolderFileSystem.h"

namespace FolderBackendKit {

class PosixFolderFileSystem : public FolderFileSystem {
public:
    // One instance serves every walk: it holds no state.
    static const PosixFolderFileSystem& shared();

    bool isReadable(const QString& path) const override;
    Listing list(const QString& path) const override;
};

} // namespace FolderBackendKit
