// What the museum grid asks of the museum client: fetch a query's page, or read it from the
// result cache without touching the network.
#pragma once

#include "SkinMuseum/MuseumCachedPage.h"
#include "SkinMuseum/MuseumPage.h"
#include "SkinMuseum/MuseumQuery.h"

#include "Support/CancellationToken.h"

#include <QCoroTask>

#include <optional>

namespace SkinMuseum {

class MuseumPaging {
public:
    virtual ~MuseumPaging() = default;

    // Fetches, decodes and caches the page. Throws MuseumError, or Support::CancelledError when
    // `token` is cancelled. Main thread.
    virtual QCoro::Task<MuseumPage> page(MuseumQuery query, Support::CancellationToken token = {}) = 0;
    // The cached page with its staleness, or nothing. Never throws. Main thread.
    virtual QCoro::Task<std::optional<MuseumCachedPage>> cachedPage(MuseumQuery query) = 0;
};

} // namespace SkinMuseum
