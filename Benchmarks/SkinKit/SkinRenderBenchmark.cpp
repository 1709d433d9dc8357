// The offscreen main-window renderer on a complete synthetic skin (every sheet, NUMS_EX and a
// window region) in its busiest state: the whole window with and without the region clip, the
// dynamic layer over a cached base layer, and the preview page from a file on disk (open, parse,
// render at scale 4, PNG encoding). Targets at scale 1: render 0.5 ms, dynamic layer 0.15 ms;
// preview page 20 ms.
#include "SkinKit/Archive/SkinArchive.h"
#include "SkinKit/Pages/SkinPreviewPage.h"
#include "SkinKit/Rendering/MainWindowRenderer.h"
#include "SkinKit/Rendering/MainWindowState.h"
#include "SkinKit/Skin.h"
#include "SkinKit/SkinParser.h"
#include "SkinKitTestSupport/SkinFactory.h"

#include <QImage>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

using namespace SkinKit;
using SkinKitTestSupport::SkinFactory;

SkinFactory completeSkin()
{
    SkinFactory factory;
    factory.member("viscolor.txt", SkinFactory::visColorText(24))
        .member("pledit.txt", SkinFactory::cleanPlEditText())
        .member("region.txt", "[Normal]\r\nNumPoints=8\r\n"
                              "PointList=0,1, 275,1, 275,14, 273,14, 273,116, 2,116, 2,14, 0,14\r\n");
    return factory;
}

const Skin& benchSkin()
{
    static const Skin skin = SkinParser::parse(completeSkin().archive());
    return skin;
}

void BM_Render(benchmark::State& state)
{
    const int scale = int(state.range(0));
    const bool clip = state.range(1) != 0;
    const MainWindowState& window = MainWindowState::webampScreenshot();
    for (auto _ : state)
        benchmark::DoNotOptimize(MainWindowRenderer::render(benchSkin(), window, scale, clip));
}
BENCHMARK(BM_Render)
    ->ArgNames({"scale", "clip"})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({2, 0})
    ->Args({2, 1})
    ->Unit(benchmark::kMicrosecond);

void BM_RenderDynamic(benchmark::State& state)
{
    const int scale = int(state.range(0));
    const MainWindowState& window = MainWindowState::webampScreenshot();
    const QImage base = MainWindowRenderer::renderBase(benchSkin(), window.focused, scale);
    for (auto _ : state)
        benchmark::DoNotOptimize(MainWindowRenderer::renderDynamic(base, benchSkin(), window, scale));
}
BENCHMARK(BM_RenderDynamic)->ArgName("scale")->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_PreviewPage(benchmark::State& state)
{
    QTemporaryDir folder;
    const QString path = completeSkin().writeWsz(folder.path(), QStringLiteral("Bench.wsz"));
    for (auto _ : state)
        benchmark::DoNotOptimize(SkinPreviewPage::make(path, SkinArchive::Limits::defaults()));
}
BENCHMARK(BM_PreviewPage)->Unit(benchmark::kMillisecond);

} // namespace
