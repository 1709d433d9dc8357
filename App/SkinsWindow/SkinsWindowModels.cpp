/*
 * Reaches past the player model's skin ports to the concrete models. Each lookup casts the port to
 * its production adapter and returns that adapter's model, or null when the port is some other
 * implementation. The library controller is read straight from the player.
 */
#include "SkinsWindowModels.h"

#include "Adapters/MuseumBrowserAdapter.h"
#include "Adapters/SkinBrowserAdapter.h"
#include "PlayerModel/PlayerModel.h"

namespace Tavlen::SkinsWindowModels {

SkinBrowser::SkinBrowserModel* skinBrowser(PlayerModel& player)
{
    auto* adapter = dynamic_cast<SkinBrowserAdapter*>(&player.skinBrowser());
    return adapter ? adapter->model().get() : nullptr;
}

SkinBrowser::MuseumBrowserModel* museumBrowser(PlayerModel& player)
{
    auto* adapter = dynamic_cast<MuseumBrowserAdapter*>(&player.museumBrowser());
    return adapter ? adapter->model().get() : nullptr;
}

SkinLibraryModel* skinLibrary(PlayerModel& player)
{
    return player.skinLibraryModel();
}

} // namespace Tavlen::SkinsWindowModels
