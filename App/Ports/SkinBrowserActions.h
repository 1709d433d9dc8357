// What the player model hands the factory of the skin library grid's model: its reach into the
// skin library and the player model, and its paging constants.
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

struct SkinBrowserActions {
    // The opened index; null while no skins folder is chosen.
    std::function<QCoro::Task<std::shared_ptr<SkinLibrary::SkinIndexStore>>()> index;
    // The skins folder; none while no folder is chosen.
    std::function<std::optional<QString>()> folder;
    // Loads the chosen skin file; does nothing once the player model is gone.
    std::function<void(const QString& path)> applySkin;
    int pageSize = 200;
    int prefetchDistance = 40;
    std::chrono::milliseconds searchDelay{150};
};

} // namespace Tavlen
