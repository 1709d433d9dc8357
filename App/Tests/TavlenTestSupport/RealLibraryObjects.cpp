/*
 * Hands the library objects a PlayerModelFixture already built to a library window, adding only a
 * fresh Music Assistant selection state that the fixture does not hold.
 */
#include "TavlenTestSupport/RealLibraryObjects.h"

namespace TavlenTestSupport {

// `musicAssistantConnected` is a reference to the fixture's flag, so setting either one sets both.
RealLibraryObjects::RealLibraryObjects(PlayerModelFixture& fixture)
    : musicAssistantConnected(fixture.musicAssistantConnected), sources(fixture.librarySources),
      fallback(fixture.fallback), outputPicker(fixture.outputPicker),
      selection(std::make_unique<Tavlen::MusicAssistantSelectionState>())
{
}

Tavlen::LibraryWindowView::Environment RealLibraryObjects::environment()
{
    return Tavlen::LibraryWindowView::Environment{
        .sources = sources.get(),
        .outputPicker = outputPicker.get(),
        .musicAssistantID = QStringLiteral("musicAssistant"),
        .musicAssistantSelection = selection.get(),
        .makeDiscoveryBanner = {},
        .chooseMusicFolder = {},
        .openSettings = {},
    };
}

} // namespace TavlenTestSupport
