// The main window's views at scale 2 on a complete factory skin (NUMS_EX, TEXT, a region), built
// by MainWindowBinding over PlayerModelFixture's model, whose player plays a 60 s 44.1 kHz stereo
// WAV titled with 40 characters, in remaining-time mode. The fixture's player renders only when
// pumped, so the visualizer (spectrum) reads a playing source that hands out a fresh frame of
// moving levels per tick: the paints are those of live audio.
//   - Repaint of the dynamic layer (every view above the base) into one reused 550 x 232 image:
//     target ≤ 1 ms; beside it the whole window, the visualizer alone and the marquee alone.
//   - Steady CPU while playing: the window shown, the real TimerFrameTicker, 1 s warm-up, 10 s in
//     the event loop: main-thread and process CPU as % of wall time (target ≤ 3 %), ticks/s and
//     visualizer paints/s; then 5 s paused: CPU and ticker wake-ups (expected 0).
//   - µs per VisualizerModel tick.
#include "MainWindow/MainWindowBinding.h"
#include "MainWindow/MainWindowView.h"
#include "MainWindow/PlayerView.h"
#include "SkinWidgets/SkinViewEnvironment.h"
#include "Visualizer/FrameTicker.h"
#include "Visualizer/VisualizerSource.h"
#include "Visualizer/TimerFrameTicker.h"
#include "Visualizer/VisualizerModel.h"
#include "MainWindow/VisualizerView.h"

#include "AudioCore/Player/Player.h"
#include "MainWindow/MarqueeView.h"
#include "SkinKit/SkinParser.h"
#include "SkinKitTestSupport/SkinFactory.h"
#include "Support/SystemClock.h"
#include "TavlenTestSupport/ManualFrameTicker.h"
#include "TavlenTestSupport/PlayerModelFixture.h"

#include <QApplication>
#include <QEventLoop>
#include <QImage>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <cmath>
#include <ctime>
#include <memory>

namespace {

using SkinKitTestSupport::SkinFactory;

// The skin is parsed once on first use and shared by every benchmark below; the archive adds a
// 24-line visualizer colour file and an eight-point window region to the factory's defaults.
const SkinKit::Skin& mainWindowBenchSkin()
{
    static const SkinKit::Skin skin = [] {
        SkinFactory factory;
        factory.member("viscolor.txt", SkinFactory::visColorText(24))
            .member("region.txt", "[Normal]\r\nNumPoints=8\r\n"
                                  "PointList=0,1, 275,1, 275,14, 273,14, 273,116, 2,116, 2,14, 0,14\r\n");
        return SkinKit::SkinParser::parse(factory.archive());
    }();
    return skin;
}

// A playing source whose every frame is new: levels that move with the frame count.
class MainWindowBenchSource : public Tavlen::VisualizerSource {
public:
    AudioCore::PlaybackState state() const override { return state_; }
    // The time argument is ignored: each call bumps the frame counter, so every tick gets new
    // levels; spectrum column i is 0.5 + 0.5·sin((frames + i) / 7), within 0 to 1, e.g. 0.571 for
    // frames = 1, i = 0. The scope stays all zeros.
    std::optional<AudioCore::VisFrame> frame(double) override
    {
        ++frames;
        AudioCore::VisFrame made;
        made.spectrum.resize(AudioCore::VisFrame::columnCount);
        made.scope.resize(AudioCore::VisFrame::scopeLength);
        for (int i = 0; i < made.spectrum.size(); ++i)
            made.spectrum[i] = float(0.5 + 0.5 * std::sin(double(frames + i) / 7));
        made.sampleCount = frames;
        return made;
    }
    void resetCursor() override {}
    // Emits stateChanged so listeners see the change; BM_MainWindowSteadyCpu uses it to make the
    // source follow the player's pause.
    void setState(AudioCore::PlaybackState state)
    {
        state_ = state;
        Q_EMIT stateChanged();
    }

    // The number of frame() calls, read by BM_MainWindowSteadyCpu as the tick count.
    qint64 frames = 0;

private:
    AudioCore::PlaybackState state_ = AudioCore::PlaybackState::playing;
};

// Member order matters: the visualizer reads the source, and the view reads the visualizer and the
// fixture's model, so each is declared after what it uses.
struct MainWindowBench {
    TavlenTestSupport::PlayerModelFixture fixture;
    MainWindowBenchSource source;
    std::unique_ptr<Tavlen::VisualizerModel> visualizer;
    std::unique_ptr<Tavlen::PlayerView> root;

    explicit MainWindowBench(std::unique_ptr<Tavlen::FrameTicker> ticker)
    {
        const SkinKit::Skin& skin = mainWindowBenchSkin();
        Tavlen::PlayerModel& model = *fixture.model;
        // Scale, skin and time mode are set on the model before the view is made, so the view is
        // built in its final state.
        model.windowState().setScale(2);
        model.setSkin(skin);
        model.setTimeMode(SkinKit::TimeMode::remaining);
        // The visualizer draws from the bench source, not from the player, takes ownership of the
        // ticker, and gets the same scale of 2 as the window.
        visualizer = std::make_unique<Tavlen::VisualizerModel>(source, skin.visColors(), fixture.defaults,
                                                               std::move(ticker));
        visualizer->setScale(2);
        visualizer->applyLayout();
        visualizer->start();
        // The wall clock captures this, so the view must not outlive the bench; the destructor
        // resets it first.
        root.reset(Tavlen::MainWindowBinding::makePlayerView(Tavlen::SkinViewEnvironment{
            .model = model,
            .controller = nullptr,
            .visualizer = visualizer.get(),
            .clock = fixture.clock(),
            .sleeper = fixture.clock(),
            .wallClock = [this] { return fixture.wallNow(); },
        }));
        // A 60 s track at the rig's rate; play, settle, and then five seconds of audio pumped
        // through, so the player has started playing and its position has moved before anything is
        // measured.
        const AudioCore::Track track = fixture.rig.describedWav(
            QStringLiteral("Forty characters of a title, to scroll!!"), qint64(60 * AudioCoreTestSupport::PlayerRig::rate));
        fixture.player->enqueue({track});
        fixture.player->play();
        fixture.rig.settle();
        fixture.rig.pump(qint64(5 * AudioCoreTestSupport::PlayerRig::rate));
    }
    ~MainWindowBench()
    {
        // The view goes first, while the visualizer and the player it reads still exist, and only
        // then is the player stopped.
        root.reset();
        fixture.player->stop();
    }

    bool isPlaying() const { return fixture.player->state() == AudioCore::PlaybackState::playing; }
    Tavlen::MainWindowView& view() const { return *root->skinFace(); }
};

void renderRepeatedly(benchmark::State& state, QWidget& widget)
{
    // 550 × 232 is the 275 × 116 skin at scale 2; the image is filled once and reused, so the
    // iterations time painting only, not allocation.
    QImage image(550, 232, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    for (auto _ : state) {
        // DrawChildren without DrawWindowBackground paints the widget and its children, not a
        // window background.
        widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        benchmark::DoNotOptimize(image.constBits());
    }
}

// Skips the benchmark when the player could not start.
bool mainWindowBenchPlays(benchmark::State& state, const MainWindowBench& bench)
{
    if (bench.isPlaying())
        return true;
    state.SkipWithError("the player did not start playing");
    return false;
}

void BM_MainWindowDynamicLayer(benchmark::State& state)
{
    auto ticker = std::make_unique<TavlenTestSupport::ManualFrameTicker>();
    TavlenTestSupport::ManualFrameTicker* manual = ticker.get();
    MainWindowBench bench(std::move(ticker));
    if (!mainWindowBenchPlays(state, bench))
        return;
    // One tick before timing, so the views paint with a visualizer frame already taken.
    manual->fire(1.0, 0.1);
    renderRepeatedly(state, *bench.view().titleBar()->parentWidget());
}
BENCHMARK(BM_MainWindowDynamicLayer)->Unit(benchmark::kMicrosecond);

void BM_MainWindowWhole(benchmark::State& state)
{
    auto ticker = std::make_unique<TavlenTestSupport::ManualFrameTicker>();
    TavlenTestSupport::ManualFrameTicker* manual = ticker.get();
    MainWindowBench bench(std::move(ticker));
    if (!mainWindowBenchPlays(state, bench))
        return;
    manual->fire(1.0, 0.1);
    renderRepeatedly(state, bench.view());
}
BENCHMARK(BM_MainWindowWhole)->Unit(benchmark::kMicrosecond);

void BM_MainWindowVisualizerView(benchmark::State& state)
{
    auto ticker = std::make_unique<TavlenTestSupport::ManualFrameTicker>();
    TavlenTestSupport::ManualFrameTicker* manual = ticker.get();
    MainWindowBench bench(std::move(ticker));
    if (!mainWindowBenchPlays(state, bench))
        return;
    manual->fire(1.0, 0.1);
    renderRepeatedly(state, *bench.view().visualizer());
}
BENCHMARK(BM_MainWindowVisualizerView)->Unit(benchmark::kMicrosecond);

void BM_MainWindowMarquee(benchmark::State& state)
{
    // The marquee needs no playing check and no tick; it is timed as the view holds it after
    // construction.
    MainWindowBench bench(std::make_unique<TavlenTestSupport::ManualFrameTicker>());
    renderRepeatedly(state, *bench.view().marquee());
}
BENCHMARK(BM_MainWindowMarquee)->Unit(benchmark::kMicrosecond);

void BM_VisualizerModelTick(benchmark::State& state)
{
    auto ticker = std::make_unique<TavlenTestSupport::ManualFrameTicker>();
    TavlenTestSupport::ManualFrameTicker* manual = ticker.get();
    MainWindowBench bench(std::move(ticker));
    if (!mainWindowBenchPlays(state, bench))
        return;
    double now = 1;
    for (auto _ : state) {
        // Each iteration moves the time on by one 60 Hz frame, so after 60 iterations now is 2.0,
        // and the time per iteration is the cost of one tick.
        now += 1.0 / 60;
        manual->fire(now);
    }
}
BENCHMARK(BM_VisualizerModelTick)->Unit(benchmark::kMicrosecond);

double mainWindowBenchSeconds(clockid_t clock)
{
    // Reads the given POSIX clock as seconds: tv_sec 3 with tv_nsec 250,000,000 gives 3.25.
    timespec time{};
    clock_gettime(clock, &time);
    return double(time.tv_sec) + double(time.tv_nsec) / 1e9;
}

void mainWindowBenchRunLoop(double seconds)
{
    QEventLoop loop;
    // The quit timer is parented to the loop; the seconds are truncated to whole milliseconds, so
    // 1 becomes 1000 ms.
    QTimer::singleShot(int(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
}

void BM_MainWindowSteadyCpu(benchmark::State& state)
{
    // The real timer ticker on the system clock, so the ticks come from the event loop as they
    // would in the application.
    MainWindowBench bench(std::make_unique<Tavlen::TimerFrameTicker>(Support::SystemClock::shared()));
    if (!mainWindowBenchPlays(state, bench))
        return;
    bench.root->show();
    QApplication::setActiveWindow(bench.root.get());
    mainWindowBenchRunLoop(1); // warm-up
    for (auto _ : state) {
        // Each measure takes the counts and the three clocks, runs the event loop for the given
        // span, and divides by the wall time that actually passed: 0.3 s of main-thread CPU over
        // 10 s gives 3 %.
        const auto measure = [&](double seconds, const char* prefix) {
            const qint64 frames = bench.source.frames;
            const qint64 paints = bench.view().visualizer()->paintCount();
            const double wall = mainWindowBenchSeconds(CLOCK_MONOTONIC);
            const double thread = mainWindowBenchSeconds(CLOCK_THREAD_CPUTIME_ID);
            const double process = mainWindowBenchSeconds(CLOCK_PROCESS_CPUTIME_ID);
            mainWindowBenchRunLoop(seconds);
            const double elapsed = mainWindowBenchSeconds(CLOCK_MONOTONIC) - wall;
            const std::string p(prefix);
            state.counters[p + "main_thread_cpu_pct"] =
                100 * (mainWindowBenchSeconds(CLOCK_THREAD_CPUTIME_ID) - thread) / elapsed;
            state.counters[p + "process_cpu_pct"] =
                100 * (mainWindowBenchSeconds(CLOCK_PROCESS_CPUTIME_ID) - process) / elapsed;
            state.counters[p + "ticks_per_s"] = double(bench.source.frames - frames) / elapsed;
            state.counters[p + "vis_paints_per_s"] =
                double(bench.view().visualizer()->paintCount() - paints) / elapsed;
            state.counters[p + "ticks"] = double(bench.source.frames - frames);
        };
        measure(10, "playing_");
        bench.fixture.player->pause();
        bench.fixture.rig.settle();
        // The visualizer reads the bench source, not the player, so the source is paused by hand
        // to match; the paused figures then show whether any ticks go on.
        bench.source.setState(AudioCore::PlaybackState::paused);
        measure(5, "paused_");
        // Playback is restored afterwards, so the bench is left playing as it was built.
        bench.source.setState(AudioCore::PlaybackState::playing);
        bench.fixture.player->play();
        bench.fixture.rig.settle();
    }
}
// One iteration only, as it lasts about sixteen seconds of wall time including the warm-up.
BENCHMARK(BM_MainWindowSteadyCpu)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
