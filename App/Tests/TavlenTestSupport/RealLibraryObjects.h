// The library objects of the library window, as a PlayerModelFixture builds them over its two fake
// backends: the LibrarySourceController over "musicAssistant" and "folder" (Music Assistant the
// default, both configured, real LibraryBrowserModels), the LibraryFallbackController (started by
// the model's launch), the OutputPickerModel over "musicAssistant" (its connection answered by
// `musicAssistantConnected`), and a settable Music Assistant selection, on the fixture's defaults
// and manual clock. The player model holds the same objects, so its library is the window's.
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

namespace TavlenTestSupport {

class RealLibraryObjects {
public:
    explicit RealLibraryObjects(PlayerModelFixture& fixture);

    // The window's environment over these objects; no banner, no folder chooser, no Settings opener.
    Tavlen::LibraryWindowView::Environment environment();

    bool& musicAssistantConnected;
    std::shared_ptr<LibraryBrowser::LibrarySourceController> sources;
    std::shared_ptr<LibraryBrowser::LibraryFallbackController> fallback;
    std::shared_ptr<LibraryBrowser::OutputPickerModel> outputPicker;
    std::unique_ptr<Tavlen::MusicAssistantSelectionState> selection;
};

} // namespace TavlenTestSupport
