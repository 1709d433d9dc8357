// How the shell makes the Skins window's two grid models over the skin library: the library
// grid's reads the library's index (pages of 200, prefetch 40, search delay 150 ms), the museum
// grid's the museum (pages of 60, prefetch 12, search delay 400 ms), its "show NSFW" choice kept
// under "museumShowsNSFW", its downloads added to the index. The skin library is held weakly: it
// goes with its owners (its folder watch and waits use their clock), and a grid model that
// outlives them, deleted later, finds no folder and no index.
#pragma once

#include "Controllers/SkinBrowsers.h"
#include "MuseumServices.h"
#include "SkinBrowserServices.h"

#include <functional>
#include <memory>

namespace Support {
class Clock;
class Defaults;
class Sleeper;
}

namespace Tavlen {

class SkinLibraryModel;

struct SkinBrowserWiring {
    static std::unique_ptr<SkinBrowsers> make(const std::shared_ptr<SkinLibraryModel>& skinLibrary,
                                              SkinBrowserServices services,
                                              std::function<MuseumServices()> makeMuseumServices,
                                              Support::Defaults& defaults, Support::Clock& clock,
                                              Support::Sleeper& sleeper);
};

} // namespace Tavlen
