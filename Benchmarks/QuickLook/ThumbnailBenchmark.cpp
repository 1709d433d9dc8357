// BM_Thumbnail/<size>: one freedesktop thumbnail request of the typical skin in process, as
// tavlen-thumbnailer serves it: provideThumbnail, the canvas and draw, PNG encoding and the
// atomic write into a temporary folder.
#include "TypicalSkin.h"
#include "Thumbnail/ThumbnailProvider.h"

#include "SkinKit/Rendering/PNGWriter.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

void BM_Thumbnail(benchmark::State& state)
{
    const QTemporaryDir folder;
    const QString skin = folder.filePath("typical.wsz");
    if (!TypicalSkin::write(skin)) {
        state.SkipWithError("cannot write the typical skin");
        return;
    }
    const double size = double(state.range(0));
    int written = 0;
    for (auto _ : state) {
        const QImage canvas
            = QuickLook::ThumbnailProvider::provideThumbnail(skin, {size, size}, {0, 0}, 1)
                  .drawnImage();
        const QString output = folder.filePath(QString("thumb-%1.png").arg(written++ % 4));
        SkinKit::PNGWriter::write(canvas, output);
    }
}

} // namespace

BENCHMARK(BM_Thumbnail)->Arg(256)->Arg(1024)->Unit(benchmark::kMillisecond);
