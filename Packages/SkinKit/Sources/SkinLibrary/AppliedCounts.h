// What one SkinIndexStore::apply did: every outcome counts exactly once.
#pragma once

#include <QtGlobal>

namespace SkinLibrary {

struct AppliedCounts {
    qint64 added = 0;   // new path whose content became a new skin row
    qint64 updated = 0; // path that was already indexed
    qint64 linked = 0;  // new path whose content matched an existing skin row

    friend bool operator==(const AppliedCounts&, const AppliedCounts&) = default;
};

} // namespace SkinLibrary
