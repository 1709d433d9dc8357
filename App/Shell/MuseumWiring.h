// The constants the museum grid's production services are built with: the two cache folders
// under the user's caches root, the cache limits, the download cap and the User-Agent; and the
// services made from them.
#pragma once

#include "MuseumServices.h"

#include <QString>

#include <chrono>
#include <cstdint>
#include <optional>

namespace Support {
class Clock;
class Sleeper;
} // namespace Support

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

    // The real museum: an https transport on `clock` and `sleeper` (which outlive the services),
    // the result cache, the client (the museum's endpoint), the screenshot cache and the
    // downloader, with this wiring's folders, limits and User-Agent. Touches no file.
    MuseumServices services(Support::Clock& clock, Support::Sleeper& sleeper) const;
    // The services of standard() over the user's caches root and the application's version.
    static MuseumServices standardServices(Support::Clock& clock, Support::Sleeper& sleeper);

    bool operator==(const MuseumWiring&) const = default;
};

} // namespace Tavlen
