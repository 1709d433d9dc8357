// The real library objects of the library window over a PlayerModelFixture's two fake backends:
// the LibrarySourceController over "musicAssistant" and "folder" (Music Assistant the default,
// both configured, real LibraryBrowserModels with pages of `pageSize`), the
// LibraryFallbackController (started), the OutputPickerModel over "musicAssistant" (its connection
// answered by `musicAssistantConnected`) and a settable Music Assistant selection, on the
// fixture's defaults and manual clock. The fixture's library sources fake answers this
// controller's active backend and library (through LibrarySourcesAdapter) and tells the player
// model of each switch, so the model's library port is the window's. The player model keeps its own fake ports: its
// refreshOutputs() counts in the fixture's outputPicker->refreshes.
//
//   PlayerModelFixture f;
//   RealLibraryObjects library(f);
//   LibraryWindowView view(*f.model, *library.fallback, library.environment());
#pragma once

#include "LibraryWindow/LibraryWindowView.h"
#include "LibraryWindow/MusicAssistantSelectionState.h"
#include "LibraryBrowser/LibraryFallbackController.h"
#include "LibraryBrowser/LibrarySourceController.h"
#include "LibraryBrowser/OutputPickerModel.h"
#include "TavlenTestSupport/PlayerModelFixture.h"

#include <memory>

namespace Tavlen {
class LibrarySourcesAdapter;
}

namespace TavlenTestSupport {

class RealLibraryObjects {
public:
    explicit RealLibraryObjects(PlayerModelFixture& fixture, qint64 pageSize = 100);
    ~RealLibraryObjects();

    // The window's environment over these objects; no banner, no Settings opener.
    Tavlen::LibraryWindowView::Environment environment();

    bool musicAssistantConnected = true;
    std::shared_ptr<LibraryBrowser::LibrarySourceController> sources;
    std::shared_ptr<LibraryBrowser::LibraryFallbackController> fallback;
    std::shared_ptr<LibraryBrowser::OutputPickerModel> outputPicker;
    std::unique_ptr<Tavlen::MusicAssistantSelectionState> selection;
    std::shared_ptr<Tavlen::LibrarySourcesAdapter> port;
};

} // namespace TavlenTestSupport
