// The two main window state presets.
#include "SkinKit/Rendering/MainWindowState.h"

namespace SkinKit {

const MainWindowState& MainWindowState::idle()
{
    // The lambda runs once, on the first call. Function-local static initialisation is
    // thread-safe, so every caller gets the same object.
    static const MainWindowState state = [] {
        MainWindowState idle(MainWindowStatus(Transport::stopped, TimeMode::elapsed, 0, 0,
                                              std::nullopt, std::nullopt, std::nullopt));
        idle.marqueeText = QStringLiteral("Tavlen");
        return idle;
    }();
    return state;
}

const MainWindowState& MainWindowState::webampScreenshot()
{
    static const MainWindowState state = [] {
        MainWindowState busy(
            MainWindowStatus(Transport::playing, TimeMode::elapsed, 3, 5, 128, 44100, 2));
        // A playlist line of 46 characters: number, artist - title, duration.
        busy.marqueeText = QStringLiteral("1. Sample Artist - Sample Title Of Test (0:05)");
        busy.position = 0.6;
        busy.shuffle = true;
        busy.repeatOn = true;
        busy.eqOpen = true;
        busy.playlistOpen = true;
        // A default Spectrum has empty heights and peaks, so the visualizer is in spectrum mode
        // with no bars to draw.
        busy.visualizer = Spectrum{};
        return busy;
    }();
    return state;
}

} // namespace SkinKit
