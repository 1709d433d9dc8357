// What the skin-drawn root views (main window, equalizer) take from the application around them,
// handed down by constructor: the player model, the hosting window's controller, the visualizer,
// the injected clock and sleeper, the wall clock of the model's dates, and the actions that belong
// to the application shell (its window registry, the file info panel, the system beep). Opening
// files and skins is the model's own (openSkin, openFiles, open): the views call it directly.
//
// Main thread only. The model, visualizer, clock and sleeper must outlive every view built from
// the environment; the controller may go first (it is held weakly).
#pragma once

#include "AudioCore/TrackInfo.h"
#include "PlayerModel/PlayerModel.h"
#include "Window/SkinWindowController.h"

#include <QPointer>
#include <QString>

#include <functional>

namespace Support {
class Clock;
class Sleeper;
}

namespace Tavlen {

class VisualizerModel;

struct SkinViewEnvironment {
    PlayerModel& model;
    // The window hosting the root view; null for a view not hosted by a controller.
    QPointer<SkinWindowController> controller;
    // May be null: the visualizer area then stays empty.
    VisualizerModel* visualizer = nullptr;
    Support::Clock& clock;
    Support::Sleeper& sleeper;
    // The model's wall clock, for mainWindowStatus(at) and the remote clock's dates.
    PlayerModel::WallClock wallClock;

    // The shell's actions.
    std::function<void(const QString& windowId)> openWindow{};
    std::function<void(const AudioCore::TrackInfo&)> showFileInfo{};
    // QApplication::beep when left empty.
    std::function<void()> beep{};

    void callBeep() const;
};

} // namespace Tavlen
