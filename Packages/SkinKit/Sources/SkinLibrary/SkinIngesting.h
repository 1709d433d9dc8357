// The index pass's view of one skin archive: its digests, and what the skin engine makes of it.
//
// Implementations are called from several worker threads at once and keep no state that one
// call could disturb for another. Paths are absolute local paths.
#pragma once

#include "SkinLibrary/SkinDigests.h"
#include "SkinLibrary/SkinInspection.h"

#include <QString>

namespace SkinLibrary {

class SkinIngesting {
public:
    virtual ~SkinIngesting() = default;

    // Both digests of the file's bytes. Throws the file read error (a UserFacingError).
    virtual SkinDigests digests(const QString& path) const = 0;

    // Opens and parses the archive; every failure becomes a `failed` inspection.
    virtual SkinInspection inspect(const QString& path) const noexcept = 0;
};

} // namespace SkinLibrary
