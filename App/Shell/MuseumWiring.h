// The constants the museum grid's production factory builds its transport, client, caches and
// downloader with: the two cache folders under the user's caches root, the cache limits, the
// download cap and the User-Agent. A pure value.
#pragma once

#include <QString>

#include <chrono>
#include <cstdint>
#include <optional>

namespace Tavlen {

struct MuseumWiring {
    QString resultsFolder;      // <caches>/co.quorbel.tavlen/Museum/Results
    QString screenshotsFolder;  // <caches>/co.quorbel.tavlen/Museum/Screenshots
    std::chrono::seconds resultsTimeToLive{86'400};
    int resultsMaxEntries = 500;
    std::int64_t resultsMaxBytes = 20'971'520;
    std::int64_t screenshotsMaxDiskBytes = 209'715'200;
    int screenshotsMaxMemoryEntries = 300;
    int screenshotsMaxConcurrentFetches = 4;
    std::int64_t downloadMaxBytes = 16'777'216;
    QString userAgent;

    // `cachesFolder` is the user's caches root (the parent of Support::AppPaths::cacheFolder());
    // a missing version reads "0".
    static MuseumWiring standard(const QString& cachesFolder, const std::optional<QString>& version);

    bool operator==(const MuseumWiring&) const = default;
};

} // namespace Tavlen
