// What the player model hands the factory of the museum grid's model: its reach into the skin
// library, the skin browser, the player model and the stored NSFW switch, and its paging
// constants. The factory builds the museum's transport, client, caches and downloader itself
// (MuseumWiring).
#pragma once

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace SkinLibrary {
class SkinIndexStore;
}

namespace Tavlen {

struct MuseumBrowserActions {
    std::function<std::optional<QString>()> folder;
    std::function<QCoro::Task<std::shared_ptr<SkinLibrary::SkinIndexStore>>()> lookup;
    // Indexes a finished download, then refreshes the skin browser.
    std::function<QCoro::Task<void>(const QString& path)> indexAdded;
    std::function<void(const QString& path)> applySkin;
    std::function<bool()> showsNSFW;
    std::function<void(bool)> setShowsNSFW;
    int pageSize = 60;
    int prefetchDistance = 12;
    std::chrono::milliseconds searchDelay{400};
};

} // namespace Tavlen
