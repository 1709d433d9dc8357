// From building the AppDelegate (over PlayerModelFixture's fakes, a factory skin loaded) through
// the launch sequence until the skinned windows are visible, offscreen.
//   - LaunchToWindowsShown: "eqWindowOpen" and "playlistWindowOpen" true, until main, equalizer
//     and playlist are all visible; target ≤ 300 ms.
//   - LaunchToMainWindowShown: both flags false, until main is visible (main alone).
// The fixture is built and torn down outside the timing; the deferred launch step runs inside it.
#include "Shell/AppDelegate.h"
#include "PlayerModel/PlayerModel.h"
#include "Window/SkinWindow.h"
#include "Window/SkinWindowController.h"

#include "SkinKit/SkinParser.h"
#include "SkinKitTestSupport/SkinFactory.h"
#include "TavlenTestSupport/PlayerModelFixture.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

const SkinKit::Skin& windowsShownBenchSkin()
{
    static const SkinKit::Skin skin = [] {
        SkinKitTestSupport::SkinFactory factory;
        return SkinKit::SkinParser::parse(factory.archive());
    }();
    return skin;
}

void windowsShownLaunch(benchmark::State& state, bool secondaryWindows)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto fixture = std::make_unique<TavlenTestSupport::PlayerModelFixture>(QVariantMap{
            {"eqWindowOpen", secondaryWindows}, {"playlistWindowOpen", secondaryWindows}, {"firstRunVersion", qint64(1)}});
        fixture->model->setSkin(windowsShownBenchSkin());
        state.ResumeTiming();

        auto delegate = std::make_unique<Tavlen::AppDelegate>(
            Tavlen::AppDelegate::Services{.model = *fixture->model,
                                          .clock = fixture->clock(),
                                          .sleeper = fixture->clock(),
                                          .wallClock = [&fixture] { return fixture->wallNow(); },
                                          .panels = fixture->panels.get()},
            [] {});
        bool finished = false;
        QObject::connect(delegate.get(), &Tavlen::AppDelegate::launchFinished, [&finished] { finished = true; });
        delegate->launch();
        const auto shown = [&] {
            return delegate->player().window().isVisible()
                && (!secondaryWindows
                    || (delegate->equalizer().window().isVisible() && delegate->playlist().window().isVisible()));
        };
        while (!finished || !shown())
            QCoreApplication::processEvents();

        state.PauseTiming();
        delegate.reset();
        fixture.reset();
        state.ResumeTiming();
    }
}

void LaunchToWindowsShown(benchmark::State& state)
{
    windowsShownLaunch(state, true);
}

void LaunchToMainWindowShown(benchmark::State& state)
{
    windowsShownLaunch(state, false);
}

} // namespace

BENCHMARK(LaunchToWindowsShown)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(LaunchToMainWindowShown)->Unit(benchmark::kMillisecond)->Iterations(20);
