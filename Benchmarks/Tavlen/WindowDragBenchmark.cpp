// The coordinator's whole work on every mouse move of a title-bar drag, with three offscreen
// skinned windows: read the screens, build the drag limits, ask the drag session and move the
// windows. Main and the equalizer docked below it move; the playlist stands apart. Two screens,
// the second 300 px lower. Target: 50 µs per move for three windows (BenchWindowDocking gives the
// docking model's share). The session is built once per drag, outside the loop.
#include "Window/DockingDesktop.h"
#include "Window/SkinWindow.h"
#include "Window/SkinWindowController.h"
#include "Window/WindowDockingCoordinator.h"

#include "Support/InMemoryDefaults.h"
#include "Support/ManualClock.h"

#include <QCoreApplication>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using Tavlen::SkinWindowController;
using Tavlen::SkinWindowKind;

class WindowDragBenchDesktop final : public Tavlen::DockingDesktop {
public:
    QList<QRect> screens() const override
    {
        return {QRect(0, 25, 1440, 875), QRect(1440, 300, 1920, 1080)};
    }
    std::optional<QRect> primaryGeometry() const override { return QRect(0, 0, 1440, 900); }
    void raiseClicked(QWidget&) override {}
    void stack(QWidget&, QWidget&, Place) override {}
};

struct WindowDragBenchSetup {
    WindowDragBenchSetup()
        : store(defaults, "windowLayout"),
          coordinator(windowState, store, desktop, defaults)
    {
        for (const SkinWindowKind& kind :
             {SkinWindowKind::main(), SkinWindowKind::equalizer(),
              SkinWindowKind::playlist(SkinKit::PlaylistLayout::Steps::zero())}) {
            controllers.push_back(std::make_unique<SkinWindowController>(
                kind, windowState, SkinWindowController::RootFactory{}, desktop,
                clock));
            coordinator.registerController(*controllers.back());
        }
        show(*controllers[0], {100, 100});
        show(*controllers[1], {100, 216});
        show(*controllers[2], {800, 100});
    }

    static void show(SkinWindowController& controller, QPoint at)
    {
        controller.show();
        controller.window().move(at);
        QCoreApplication::processEvents();
    }

    SkinWindowController& main() { return *controllers[0]; }

    Support::InMemoryDefaults defaults;
    Support::ManualClock clock;
    WindowDragBenchDesktop desktop;
    // The player model's defaults: no skin, scale 1, nothing shaded.
    Tavlen::WindowState windowState{defaults};
    WindowDocking::WindowLayoutStore store;
    Tavlen::WindowDockingCoordinator coordinator;
    std::vector<std::unique_ptr<SkinWindowController>> controllers;
};

// Alternates between two proposed origins, so every call moves the windows.
void windowDragMoves(benchmark::State& state, QPoint first, QPoint second)
{
    WindowDragBenchSetup setup;
    setup.coordinator.dragBegan(setup.main());
    bool flip = false;
    for (auto _ : state) {
        setup.coordinator.drag(setup.main(), flip ? first : second);
        flip = !flip;
    }
    setup.coordinator.dragEnded(setup.main());
    state.SetLabel("target 50 us per move");
}

// Open space on the primary screen: no snap.
void WindowDragNoSnap(benchmark::State& state)
{
    windowDragMoves(state, {300, 250}, {310, 255});
}

// Main ends a few pixels from the playlist's left edge and top: snaps on both axes.
void WindowDragSnapping(benchmark::State& state)
{
    windowDragMoves(state, {515, 104}, {518, 106});
}

} // namespace

BENCHMARK(WindowDragNoSnap);
BENCHMARK(WindowDragSnapping);
