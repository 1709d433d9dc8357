// The docking model's work on every mouse move of a title-bar drag: build the drag limits from
// two side-by-side screens and three title-bar heights, then ask the session for the moving
// windows' positions. Main and the equalizer below it move; the playlist stands beside them.
// Target for the whole drag handling of three windows: 50 µs per move; the model's share should
// sit far below it. The session itself is built once per drag (no target).
#include "WindowDocking/DragLimits.h"
#include "WindowDocking/DragSession.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace WindowDocking;

namespace {

// The second screen sits 300 points lower, so the bounds hold area that no screen shows and a
// title strip can be stranded there.
const Box primaryScreen{0, 0, 1440, 900};
const Box secondScreen{1440, 300, 1920, 1080};

const std::vector<DockedWindow>& threeWindows()
{
    static const std::vector<DockedWindow> windows{{WindowKind::main, {100, 100, 275, 116}},
                                                   {WindowKind::equalizer, {100, 216, 275, 116}},
                                                   {WindowKind::playlist, {800, 100, 275, 232}}};
    return windows;
}

void dragMove(benchmark::State& state, Offset delta)
{
    const DragSession session(WindowKind::main, threeWindows());
    for (auto _ : state) {
        const DragLimits limits({primaryScreen, secondScreen}, primaryScreen,
                                {{WindowKind::main, 14}, {WindowKind::equalizer, 14}, {WindowKind::playlist, 20}});
        WindowKindMap<Offset> positions = session.positions(delta, limits);
        benchmark::DoNotOptimize(positions);
    }
    state.SetLabel("target 50 us per move");
}

// Lands in open space on the primary screen: no snap, nothing stranded.
void DragMoveNoSnap(benchmark::State& state)
{
    dragMove(state, {200, 150});
}

// Main ends 14 short of the playlist's left edge and 5 below its top: snaps on both axes.
void DragMoveSnapBothAxes(benchmark::State& state)
{
    dragMove(state, {411, 5});
}

// Lands right of the primary screen and above the second one: both title strips are stranded
// and the drag-recovery path brings them down onto the second screen.
void DragMoveStrandedRecovery(benchmark::State& state)
{
    dragMove(state, {1500, 0});
}

// Once per drag: the moving cluster is traced from main over the three windows.
void DragSessionCreation(benchmark::State& state)
{
    for (auto _ : state) {
        DragSession session(WindowKind::main, threeWindows());
        benchmark::DoNotOptimize(session);
    }
}

} // namespace

BENCHMARK(DragMoveNoSnap);
BENCHMARK(DragMoveSnapBothAxes);
BENCHMARK(DragMoveStrandedRecovery);
BENCHMARK(DragSessionCreation);
