// Bitmap text and main-window status: the work the main window repeats on every marquee step and
// status change. Target: Skin::textImage of a 64-character title within 20 us on one core.
#include "SkinKit/Display/MainWindowStatus.h"
#include "SkinKit/Parsers/VisColorParser.h"
#include "SkinKit/Skin.h"
#include "SkinKit/Sprites/GeneratedBaseSkin.h"

#include <benchmark/benchmark.h>

using namespace SkinKit;

namespace {

// A skin of the generated base sheets; only its TEXT sheet matters here.
const Skin& baseSkin()
{
    static const Skin skin = [] {
        QHash<QString, QImage> sheets;
        for (const QString& sheet : GeneratedBaseSkin::sheetNames())
            sheets.insert(sheet, GeneratedBaseSkin::image(sheet));
        return Skin(sheets, VisColorParser::defaults(), SkinRegion::empty(),
                    PlaylistStyle::defaults(), {}, {}, SkinCursors::empty(), {});
    }();
    return skin;
}

void textImage(benchmark::State& state, const QString& title)
{
    const Skin& skin = baseSkin();
    skin.textImage(title);   // builds the shared cell table outside the timing
    for (auto _ : state)
        benchmark::DoNotOptimize(skin.textImage(title));
}

void asciiTitle(benchmark::State& state)
{
    const QString title =
        QStringLiteral("1. Some Artist - A Rather Long Song Title (Extended Mix) [4:05]");
    textImage(state, title.leftJustified(64, u'.', true));
}
BENCHMARK(asciiTitle);

void accentedTitle(benchmark::State& state)
{
    // Precomposed and decomposed accents, so the normalizer and the deburring both run.
    const QString title = QStringLiteral(
        "Dvo\u0159\u00E1k \u2013 Slavonic Dance No. 8 \u00E0 la Bj\u00F6rk, Cafe\u0301 Ma\u00DFe");
    textImage(state, title.repeated(2).left(64));
}
BENCHMARK(accentedTitle);

void playingStatus(benchmark::State& state)
{
    const MainWindowStatus status(Transport::playing, TimeMode::remaining, 83.4, 241.7, 320,
                                  44100, 2);
    for (auto _ : state) {
        benchmark::DoNotOptimize(status.digits());
        benchmark::DoNotOptimize(status.showsMinus());
        benchmark::DoNotOptimize(status.kbps());
        benchmark::DoNotOptimize(status.khz());
        benchmark::DoNotOptimize(status.indicator());
        benchmark::DoNotOptimize(status.workIndicator());
        benchmark::DoNotOptimize(status.stereoSelected());
    }
}
BENCHMARK(playingStatus);

} // namespace
