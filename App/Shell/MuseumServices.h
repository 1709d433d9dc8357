// What the shell builds the Skins window's museum grid model over: the museum's client,
// downloader and screenshots. The objects behind them share one owner, which the three pointers
// keep alive, so none outlives what it uses.
#pragma once

#include <memory>

namespace SkinMuseum {
class MuseumDownloading;
class MuseumPaging;
class MuseumScreenshotProviding;
} // namespace SkinMuseum

namespace Tavlen {

struct MuseumServices {
    std::shared_ptr<SkinMuseum::MuseumPaging> client;
    std::shared_ptr<SkinMuseum::MuseumDownloading> downloader;
    std::shared_ptr<SkinMuseum::MuseumScreenshotProviding> screenshots;
};

} // namespace Tavlen
