// The result of one finished index pass. Default-constructed: every count 0, duration 0, not
// cancelled.
#pragma once

#include "Support/HashCombine.h"

#include <QtGlobal>

namespace SkinLibrary {

struct SkinIndexSummary {
    qint64 totalFiles = 0; // archive files found
    qint64 totalSkins = 0; // skins in the index when the pass ended
    qint64 added = 0;      // files whose content became a new skin
    qint64 updated = 0;    // files already indexed and read again
    qint64 linked = 0;     // new files whose content was already indexed
    qint64 removed = 0;    // files dropped because they are gone
    qint64 failed = 0;     // files inspected with the outcome failed
    qint64 unchanged = 0;  // files the pass did not need to read
    double duration = 0;   // wall time of the pass, seconds
    bool cancelled = false;

    friend bool operator==(const SkinIndexSummary&, const SkinIndexSummary&) = default;
    friend size_t qHash(const SkinIndexSummary& s, size_t seed = 0)
    {
        return Support::hashFields(seed, s.totalFiles, s.totalSkins, s.added, s.updated, s.linked, s.removed,
                                   s.failed, s.unchanged, s.duration, s.cancelled);
    }
};

} // namespace SkinLibrary
