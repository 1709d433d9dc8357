#include "Playlist/PlaylistActiveLibrary.h"

#include "PlayerModel.h"

#include "LibraryBrowser/LibraryBrowserModel.h"
#include "LibraryBrowser/LibrarySourceController.h"

namespace Tavlen {

std::shared_ptr<LibraryBrowser::LibraryBrowserModel> PlaylistActiveLibrary::browserModel(const PlayerModel& model)
{
    // Stand-in until the library port answers its browser model: the source controller's library.
    LibraryBrowser::LibrarySourceController* sources = model.sources();
    if (!sources)
        return nullptr;
    return std::dynamic_pointer_cast<LibraryBrowser::LibraryBrowserModel>(sources->library());
}

} // namespace Tavlen
