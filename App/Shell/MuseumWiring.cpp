/*
 * Builds the museum's production objects. standard() derives the two cache folders and the
 * User-Agent, services() constructs every object inside one heap bundle and hands out three
 * pointers into it, and standardServices() chains the two over the user's caches root and the
 * application's version.
 */
#include "MuseumWiring.h"

#include "SkinMuseum/MuseumClient.h"
#include "SkinMuseum/MuseumDownloader.h"
#include "SkinMuseum/MuseumResultCache.h"
#include "SkinMuseum/MuseumScreenshotCache.h"
#include "SkinMuseum/MuseumUserAgent.h"
#include "SkinMuseum/URLSessionMuseumTransport.h"
#include "Support/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace Tavlen {

namespace {

// Every object of the real museum, in the order they are built; members go in reverse, the
// transport they all use last.
struct MuseumServiceBundle {
    // Members initialize in declaration order, so the transport exists before the client,
    // screenshot cache and downloader take it. The time to live passes as a double count of
    // seconds, 86400 for the default day.
    MuseumServiceBundle(const MuseumWiring& wiring, Support::Clock& clock, Support::Sleeper& sleeper)
        : transport(clock, sleeper),
          resultCache(std::make_shared<SkinMuseum::MuseumResultCache>(
              wiring.resultsFolder, static_cast<double>(wiring.resultsTimeToLive.count()), wiring.resultsMaxEntries,
              wiring.resultsMaxBytes)),
          client(transport, wiring.userAgent, SkinMuseum::MuseumClient::defaultEndpoint(), resultCache, sleeper),
          screenshots(wiring.screenshotsFolder, transport, wiring.userAgent, wiring.screenshotsMaxDiskBytes,
                      wiring.screenshotsMaxMemoryEntries, wiring.screenshotsMaxConcurrentFetches),
          downloader(transport, wiring.downloadMaxBytes, wiring.userAgent)
    {
    }

    // Declared first, so it is destroyed last, after every member that uses it.
    SkinMuseum::URLSessionMuseumTransport transport;
    std::shared_ptr<SkinMuseum::MuseumResultCache> resultCache;
    SkinMuseum::MuseumClient client;
    SkinMuseum::MuseumScreenshotCache screenshots;
    SkinMuseum::MuseumDownloader downloader;
};

} // namespace

MuseumWiring MuseumWiring::standard(const QString& cachesFolder, const std::optional<QString>& version)
{
    // The museum folder is <cachesFolder>/<identifier>/Museum, with Results and Screenshots under
    // it.
    const QDir museum(QDir(cachesFolder).filePath(Support::AppPaths::identifier() + QStringLiteral("/Museum")));
    MuseumWiring wiring;
    wiring.resultsFolder = museum.filePath(QStringLiteral("Results"));
    wiring.screenshotsFolder = museum.filePath(QStringLiteral("Screenshots"));
    // A missing version and an empty one both become "0".
    wiring.userAgent = SkinMuseum::MuseumUserAgent::make(version && !version->isEmpty() ? *version : QStringLiteral("0"));
    return wiring;
}

MuseumServices MuseumWiring::services(Support::Clock& clock, Support::Sleeper& sleeper) const
{
    // Aliasing constructors: each pointer shares ownership of the whole bundle while pointing at
    // one member, so the bundle lives until the last of the three is released.
    const auto bundle = std::make_shared<MuseumServiceBundle>(*this, clock, sleeper);
    return MuseumServices{
        std::shared_ptr<SkinMuseum::MuseumPaging>(bundle, &bundle->client),
        std::shared_ptr<SkinMuseum::MuseumDownloading>(bundle, &bundle->downloader),
        std::shared_ptr<SkinMuseum::MuseumScreenshotProviding>(bundle, &bundle->screenshots),
    };
}

MuseumServices MuseumWiring::standardServices(Support::Clock& clock, Support::Sleeper& sleeper)
{
    // The parent of the application's cache folder is the user's caches root.
    const QString cachesRoot = QFileInfo(Support::AppPaths::cacheFolder()).path();
    return standard(cachesRoot, QCoreApplication::applicationVersion()).services(clock, sleeper);
}

} // namespace Tavlen
