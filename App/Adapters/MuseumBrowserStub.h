// Stand-in for the museum grid's model until "Skin browser models: museum grid, downloads and
// badges" lands (it replaces this file and builds the production museum factory over the real
// client, from MuseumWiring::standard and the actions' 60, 12 and 0.4 s). Does nothing. Main
// thread.
#pragma once

#include "Ports/MuseumBrowserActions.h"
#include "Ports/MuseumBrowserPort.h"

namespace Tavlen {

class MuseumBrowserStub final : public MuseumBrowserPort {
public:
    explicit MuseumBrowserStub(MuseumBrowserActions actions) : actions_(std::move(actions)) {}

    void indexDidChange() override {}

private:
    MuseumBrowserActions actions_;
};

} // namespace Tavlen
