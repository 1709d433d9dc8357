// A page read from the result cache, with whether it is older than the cache's time to live.
#pragma once

#include "SkinMuseum/MuseumPage.h"

namespace SkinMuseum {

struct MuseumCachedPage {
    MuseumPage page;
    bool isStale = false;

    friend bool operator==(const MuseumCachedPage&, const MuseumCachedPage&) = default;
};

} // namespace SkinMuseum
