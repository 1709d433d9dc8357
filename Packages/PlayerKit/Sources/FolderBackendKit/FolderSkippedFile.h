// A file of the music folder that is not in the index, with the reason. Size and date are kept
// for a file whose read failed, so that a rescan leaves it alone until it changes.
#pragma once

#include "FolderBackendKit/FolderDate.h"
#include "Support/HashCombine.h"

#include <QString>

#include <optional>

namespace FolderBackendKit {

struct FolderSkippedFile {
    QString relativePath; // below the music folder, "/"-separated, as the file system spells it
    QString reason; // "not an audio file", or the loader error's description
    std::optional<qint64> fileSize; // bytes; absent for files skipped by their type
    std::optional<FolderDate> modified;

    friend bool operator==(const FolderSkippedFile&, const FolderSkippedFile&) = default;
    friend size_t qHash(const FolderSkippedFile& f, size_t seed = 0)
    {
        return Support::hashFields(seed, f.relativePath, f.reason, f.fileSize, f.modified);
    }
};

} // namespace FolderBackendKit
