// The size of the index: files, distinct skins, and skins per status.
#pragma once

#include "SkinLibrary/SkinStatus.h"

#include "Support/HashCombine.h"

#include <QtGlobal>

#include <map>

namespace SkinLibrary {

struct SkinIndexCounts {
    qint64 files = 0;                      // rows of the files table
    qint64 skins = 0;                      // distinct skins, every status group included
    std::map<SkinStatus, qint64> byStatus; // the store's counts hold all three statuses

    friend bool operator==(const SkinIndexCounts&, const SkinIndexCounts&) = default;
    friend size_t qHash(const SkinIndexCounts& c, size_t seed = 0)
    {
        seed = Support::hashFields(seed, c.files, c.skins);
        for (const auto& [status, count] : c.byStatus)
            seed = Support::hashFields(seed, status, count);
        return seed;
    }
};

} // namespace SkinLibrary
