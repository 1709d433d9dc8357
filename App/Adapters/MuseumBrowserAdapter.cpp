/*
 * Builds the museum grid's model and the real museum services under it. standardFactory returns a
 * closure that takes the player model's actions, derives the wiring from the cache folder's parent
 * and the application version, builds the services and wraps the model in this adapter. The
 * closure keeps clock and sleeper by reference, so both must outlive it. standardServices puts the
 * transport, caches, client and downloader into one shared bundle and hands out aliasing pointers
 * into it. The model's index lookup opens the skin library's store and reads it through
 * SkinIndexStoreReader.
 */
#include "Adapters/MuseumBrowserAdapter.h"

#include "SkinBrowser/SkinIndexStoreReader.h"
#include "SkinMuseum/MuseumClient.h"
#include "SkinMuseum/MuseumDownloader.h"
#include "SkinMuseum/MuseumResultCache.h"
#include "SkinMuseum/MuseumScreenshotCache.h"
#include "SkinMuseum/URLSessionMuseumTransport.h"
#include "Support/AppPaths.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace Tavlen {

namespace {

// Every object of the real museum, in the order they are built; members go in reverse, the
// transport they all use last.
struct MuseumServiceBundle {
    // Fields are constructed in declaration order, so transport and resultCache exist before
    // client, screenshots and downloader are built over them; reordering the fields would build
    // those over an unbuilt transport. The cache's time to live is passed as the duration's raw
    // count, converted to double.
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

    SkinMuseum::URLSessionMuseumTransport transport;
    std::shared_ptr<SkinMuseum::MuseumResultCache> resultCache;
    SkinMuseum::MuseumClient client;
    SkinMuseum::MuseumScreenshotCache screenshots;
    SkinMuseum::MuseumDownloader downloader;
};

QCoro::Task<std::shared_ptr<SkinBrowser::SkinIndexReading>>
museumAdapterReader(std::function<QCoro::Task<std::shared_ptr<SkinLibrary::SkinIndexStore>>()> lookup)
{
    auto opening = lookup();
    std::shared_ptr<SkinLibrary::SkinIndexStore> store = co_await std::move(opening);
    // When the lookup yields no store, the result is a null reader rather than a reader over
    // nothing.
    if (!store)
        co_return std::shared_ptr<SkinBrowser::SkinIndexReading>();
    co_return std::make_shared<SkinBrowser::SkinIndexStoreReader>(std::move(store));
}

} // namespace

MuseumBrowserAdapter::MuseumBrowserAdapter(MuseumBrowserActions actions, Services services, Support::Sleeper& sleeper)
{
    SkinBrowser::MuseumBrowserModel::Lookup lookup = [open = std::move(actions.lookup)] {
        return museumAdapterReader(open);
    };
    model_ = SkinBrowser::MuseumBrowserModel::create(
        std::move(services.client), std::move(services.downloader), std::move(services.screenshots),
        std::move(actions.folder), std::move(lookup), std::move(actions.indexAdded), std::move(actions.applySkin),
        std::move(actions.showsNSFW), std::move(actions.setShowsNSFW), actions.pageSize, actions.prefetchDistance,
        actions.searchDelay, sleeper);
}

MuseumBrowserAdapter::Services MuseumBrowserAdapter::standardServices(const MuseumWiring& wiring,
                                                                      Support::Clock& clock,
                                                                      Support::Sleeper& sleeper)
{
    // The aliasing constructors below share the bundle's ownership while each points at one
    // member, so the bundle lives until the last of the three services is released.
    const auto bundle = std::make_shared<MuseumServiceBundle>(wiring, clock, sleeper);
    return Services{
        std::shared_ptr<SkinMuseum::MuseumPaging>(bundle, &bundle->client),
        std::shared_ptr<SkinMuseum::MuseumDownloading>(bundle, &bundle->downloader),
        std::shared_ptr<SkinMuseum::MuseumScreenshotProviding>(bundle, &bundle->screenshots),
    };
}

std::function<std::shared_ptr<MuseumBrowserPort>(MuseumBrowserActions)>
MuseumBrowserAdapter::standardFactory(Support::Clock& clock, Support::Sleeper& sleeper)
{
    return [&clock, &sleeper](MuseumBrowserActions actions) -> std::shared_ptr<MuseumBrowserPort> {
        // QFileInfo::path of the cache folder gives its parent folder, which is passed on as the
        // caches root.
        const QString cachesRoot = QFileInfo(Support::AppPaths::cacheFolder()).path();
        const MuseumWiring wiring = MuseumWiring::standard(cachesRoot, QCoreApplication::applicationVersion());
        return std::make_shared<MuseumBrowserAdapter>(std::move(actions), standardServices(wiring, clock, sleeper),
                                                      sleeper);
    };
}

void MuseumBrowserAdapter::indexDidChange()
{
    model_->indexDidChange();
}

} // namespace Tavlen
