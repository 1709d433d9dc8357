// The real objects behind the player model's skin ports, which the Skins window and the Skins
// menu drive: the library grid's model, the museum grid's model (created on this first call, as
// the player model creates it) and the skin library controller. Each is null where the player
// model runs over port fakes that are no production adapters.
//
// Main thread.
#pragma once

namespace SkinBrowser {
class MuseumBrowserModel;
class SkinBrowserModel;
} // namespace SkinBrowser

namespace Tavlen {

class PlayerModel;
class SkinLibraryModel;

namespace SkinsWindowModels {

SkinBrowser::SkinBrowserModel* skinBrowser(PlayerModel& player);
SkinBrowser::MuseumBrowserModel* museumBrowser(PlayerModel& player);
SkinLibraryModel* skinLibrary(PlayerModel& player);

} // namespace SkinsWindowModels

} // namespace Tavlen
