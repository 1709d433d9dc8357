// The browsing model of the active library source, as the playlist window reads it each time it
// needs it (a source switch replaces it): the add-URL entry and the load-playlist picker.
#pragma once

#include <memory>

namespace LibraryBrowser {
class LibraryBrowserModel;
}

namespace Tavlen {

class PlayerModel;

struct PlaylistActiveLibrary {
    // Null without an active library.
    static std::shared_ptr<LibraryBrowser::LibraryBrowserModel> browserModel(const PlayerModel& model);
};

} // namespace Tavlen
