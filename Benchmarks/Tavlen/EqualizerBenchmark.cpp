// The equalizer window at scale 2 on a factory skin with graph colours, over the real player model
// of its fixture:
//   - Repaint of the full face (550 x 232: background, title, toggles, graph and all eleven
//     sliders) through QWidget::render into one reused image: target ≤ 1 ms.
//   - One band drag step: a mouse move over the strip → setEQBand → the player's equalizer applied
//     and "equalizer" stored → the strip and the graph repainted (the event loop run until the
//     paint is done), with the in-memory store and with the JSON file store on a temporary file.
#include "Controllers/EqualizerController.h"
#include "Equalizer/EqualizerView.h"
#include "Equalizer/EQBandStripView.h"
#include "Equalizer/EqualizerWindowView.h"

#include "SkinKit/Layout/EQLayout.h"
#include "SkinKit/SkinParser.h"
#include "SkinKitTestSupport/SkinFactory.h"
#include "Support/JsonFileDefaults.h"
#include "TavlenTestSupport/PlayerModelFixture.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QWindow>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

const SkinKit::Skin& equalizerBenchSkin()
{
    static const SkinKit::Skin skin = [] {
        SkinKitTestSupport::SkinFactory factory;
        factory.member("viscolor.txt", SkinKitTestSupport::SkinFactory::visColorText(24));
        return SkinKit::SkinParser::parse(factory.archive());
    }();
    return skin;
}

struct EqualizerBench {
    std::unique_ptr<TavlenTestSupport::PlayerModelFixture> fixture;
    std::unique_ptr<Tavlen::EqualizerView> view;

    explicit EqualizerBench(Support::Defaults* store = nullptr)
        : fixture(std::make_unique<TavlenTestSupport::PlayerModelFixture>(QVariantMap(), store))
    {
        fixture->model->windowState().setScale(2);
        fixture->model->setSkin(equalizerBenchSkin());
        for (int i = 0; i < 10; ++i)
            fixture->model->equalizer().setBand(i, 10.0 * i);
        fixture->model->equalizer().setPreamp(70);
        fixture->model->endSliderDrag();
        view = std::make_unique<Tavlen::EqualizerView>(Tavlen::SkinViewEnvironment{
            .model = *fixture->model,
            .controller = nullptr,
            .visualizer = nullptr,
            .clock = fixture->clock(),
            .sleeper = fixture->clock(),
            .wallClock = [this] { return fixture->wallNow(); },
        });
    }
    ~EqualizerBench()
    {
        view.reset();
        fixture.reset();
    }
};

void BM_EqualizerFullFaceRepaint(benchmark::State& state)
{
    EqualizerBench bench;
    QImage image(550, 232, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    for (auto _ : state) {
        bench.view->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_EqualizerFullFaceRepaint)->Unit(benchmark::kMicrosecond);

// Drags over band 4 between two heights, one move per iteration, and lets the paint happen.
void equalizerDragSteps(benchmark::State& state, EqualizerBench& bench)
{
    bench.view->show();
    QApplication::processEvents();
    QWidget* strip = bench.view->windowFace()->bands();
    const QPointF press((78 + 18 * 4 + 5) * 2, (38 + 30) * 2);
    QMouseEvent down(QEvent::MouseButtonPress, strip->mapFrom(bench.view.get(), press), press,
                     strip->mapToGlobal(strip->mapFrom(bench.view.get(), press)), Qt::LeftButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(strip, &down);
    int step = 0;
    for (auto _ : state) {
        const QPointF at = strip->mapFrom(bench.view.get(), QPointF(press.x(), (38 + 10 + (step++ % 40)) * 2));
        QMouseEvent move(QEvent::MouseMove, at, strip->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(strip, &move);
        QApplication::processEvents();
    }
    QMouseEvent up(QEvent::MouseButtonRelease, strip->mapFrom(bench.view.get(), press), press,
                   strip->mapToGlobal(strip->mapFrom(bench.view.get(), press)), Qt::LeftButton, Qt::NoButton,
                   Qt::NoModifier);
    QApplication::sendEvent(strip, &up);
}

void BM_EqualizerBandDragStepInMemory(benchmark::State& state)
{
    EqualizerBench bench;
    equalizerDragSteps(state, bench);
}
BENCHMARK(BM_EqualizerBandDragStepInMemory)->Unit(benchmark::kMicrosecond);

void BM_EqualizerBandDragStepJsonFile(benchmark::State& state)
{
    QTemporaryDir folder;
    Support::JsonFileDefaults store(folder.filePath("settings.json"));
    {
        EqualizerBench bench(&store);
        equalizerDragSteps(state, bench);
    }
}
BENCHMARK(BM_EqualizerBandDragStepJsonFile)->Unit(benchmark::kMicrosecond);

} // namespace
