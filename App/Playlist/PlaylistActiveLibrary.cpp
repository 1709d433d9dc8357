/*
 * Reads the active library's browsing model from the player model on every call and keeps no copy.
 */
#include "Playlist/PlaylistActiveLibrary.h"

#include "PlayerModel/PlayerModel.h"

#include "LibraryBrowser/LibraryBrowserModel.h"

namespace Tavlen {

std::shared_ptr<LibraryBrowser::LibraryBrowserModel> PlaylistActiveLibrary::browserModel(const PlayerModel& model)
{
    return model.library();
}

} // namespace Tavlen
