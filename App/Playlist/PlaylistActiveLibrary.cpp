#include "Playlist/PlaylistActiveLibrary.h"

#include "PlayerModel/PlayerModel.h"

#include "LibraryBrowser/LibraryBrowserModel.h"
#include "Ports/LibraryPort.h"

namespace Tavlen {

std::shared_ptr<LibraryBrowser::LibraryBrowserModel> PlaylistActiveLibrary::browserModel(const PlayerModel& model)
{
    const std::shared_ptr<LibraryPort> library = model.library();
    return library ? library->browserModel() : nullptr;
}

} // namespace Tavlen
