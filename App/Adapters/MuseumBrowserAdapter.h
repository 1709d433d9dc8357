// MuseumBrowserPort over the museum grid's model (SkinBrowser::MuseumBrowserModel), and the
// production factory that builds it: the museum's transport, result cache, client, screenshot
// cache and downloader from MuseumWiring::standard, the model over them with the player model's
// actions (page size, prefetch and search delay included). The index the actions open is read
// through SkinIndexStoreReader. The Skins window reads the model itself (model()).
//
// The museum's objects reference their transport; one shared bundle owns all of them, and the
// model (and every task it runs) holds them through it, so none outlives what it uses.
//
// Threads: the main thread.
#pragma once

#include "Shell/MuseumWiring.h"
#include "Ports/MuseumBrowserActions.h"
#include "Ports/MuseumBrowserPort.h"

#include "SkinBrowser/MuseumBrowserModel.h"

#include <functional>
#include <memory>

namespace Support {
class Clock;
class Sleeper;
} // namespace Support

namespace Tavlen {

class MuseumBrowserAdapter final : public MuseumBrowserPort {
public:
    // What the model is built over.
    struct Services {
        std::shared_ptr<SkinMuseum::MuseumPaging> client;
        std::shared_ptr<SkinMuseum::MuseumDownloading> downloader;
        std::shared_ptr<SkinMuseum::MuseumScreenshotProviding> screenshots;
    };

    // Builds the model over `services` with the actions' closures and constants; `sleeper` (which
    // outlives the adapter) runs the search delay.
    MuseumBrowserAdapter(MuseumBrowserActions actions, Services services, Support::Sleeper& sleeper);

    // The real museum: an https transport on `clock` and `sleeper`, the result cache, the client
    // (the museum's endpoint), the screenshot cache and the downloader, with the folders, limits
    // and User-Agent of `wiring`. Touches no file.
    static Services standardServices(const MuseumWiring& wiring, Support::Clock& clock, Support::Sleeper& sleeper);

    // The launch's factory: standardServices of MuseumWiring::standard (the user's caches root,
    // the application's version), made when the player model first asks for the museum grid.
    static std::function<std::shared_ptr<MuseumBrowserPort>(MuseumBrowserActions)>
    standardFactory(Support::Clock& clock, Support::Sleeper& sleeper);

    const std::shared_ptr<SkinBrowser::MuseumBrowserModel>& model() const { return model_; }

    // MuseumBrowserPort
    void indexDidChange() override;

private:
    std::shared_ptr<SkinBrowser::MuseumBrowserModel> model_;
};

} // namespace Tavlen
