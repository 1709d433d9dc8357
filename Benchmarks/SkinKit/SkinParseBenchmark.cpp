// Parsing one complete skin from disk, against its floor: inflating every member with libzip and
// decoding the 16 sheets through the decode call the parser uses. Target: ≤ 3 ms per skin on one
// core and within 1.5× of the floor. The skin: all 16 sheets as BMP, region.txt, a 24-colour
// viscolor.txt, a clean pledit.txt, three still cursors and one animated cursor.
#include "SkinKit/Archive/SkinArchive.h"
#include "SkinKit/Parsers/BMPDecoder.h"
#include "SkinKit/Parsers/PlatformImage.h"
#include "SkinKit/Skin.h"
#include "SkinKit/SkinParser.h"
#include "SkinKit/Sprites/SkinSprites.h"
#include "SkinKitTestSupport/CursorBuilder.h"
#include "SkinKitTestSupport/SkinFactory.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <zip.h>

using namespace SkinKit;
using SkinKitTestSupport::CursorBuilder;
using SkinKitTestSupport::SkinFactory;

namespace {

QString skinPath()
{
    static QTemporaryDir folder;
    static const QString path = [] {
        QImage arrow(32, 32, QImage::Format_ARGB32);
        arrow.fill(qRgb(200, 200, 200));
        const QByteArray still = CursorBuilder::stillCursor(arrow, {1, 1});
        const QByteArray icon = CursorBuilder::chunk("icon", still);
        SkinFactory factory;
        factory.member("region.txt", "[Normal]\nNumPoints=8\nPointList=0,1,275,1,275,115,0,115,"
                                     "1,0,274,0,274,116,1,116\n"
                                     "[WindowShade]\nNumPoints=4\nPointList=0,0,275,0,275,14,0,14\n")
            .member("viscolor.txt", SkinFactory::visColorText(24))
            .member("pledit.txt", SkinFactory::cleanPlEditText())
            .member("normal.cur", still)
            .member("close.cur", still)
            .member("titlebar.cur", still)
            .member("eqslid.cur",
                    CursorBuilder::riff(CursorBuilder::anih(0, 6) + CursorBuilder::list("fram", icon + icon + icon)));
        return factory.writeWsz(folder.path());
    }();
    return path;
}

// Every member inflated by libzip, then every sheet decoded the parser's way.
std::int64_t floorParse(const QString& path)
{
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!archive)
        return 0;
    QHash<QString, QByteArray> members;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        zip_stat_index(archive, zip_uint64_t(i), 0, &stat);
        QByteArray bytes(qsizetype(stat.size), Qt::Uninitialized);
        zip_file_t* file = zip_fopen_index(archive, zip_uint64_t(i), 0);
        zip_fread(file, bytes.data(), stat.size);
        zip_fclose(file);
        members.insert(QString::fromUtf8(stat.name), bytes);
    }
    zip_discard(archive);
    std::int64_t pixels = 0;
    for (const QString& sheet : SkinSprites::sheets().keys()) {
        const QByteArray bytes = members.value(sheet.toLower() + QStringLiteral(".bmp"));
        QImage image = PlatformImage::decode(bytes, 4096, 8388608);
        if (image.isNull())
            image = BMPDecoder::decode(bytes);
        pixels += std::int64_t(image.width()) * image.height();
    }
    return pixels;
}

void BM_SkinParse(benchmark::State& state)
{
    const QString path = skinPath();
    for (auto _ : state) {
        const Skin skin = SkinParser::parse(path, SkinArchive::Limits::defaults());
        benchmark::DoNotOptimize(skin.sheets().size());
    }
}
BENCHMARK(BM_SkinParse)->Unit(benchmark::kMillisecond);

void BM_SkinParseFloor(benchmark::State& state)
{
    const QString path = skinPath();
    for (auto _ : state)
        benchmark::DoNotOptimize(floorParse(path));
}
BENCHMARK(BM_SkinParseFloor)->Unit(benchmark::kMillisecond);

// Both in one run, alternating, with the parse/floor ratio as a counter.
void BM_SkinParseOverFloor(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    const QString path = skinPath();
    Clock::duration parseTime{};
    Clock::duration floorTime{};
    for (auto _ : state) {
        const auto start = Clock::now();
        const Skin skin = SkinParser::parse(path, SkinArchive::Limits::defaults());
        benchmark::DoNotOptimize(skin.sheets().size());
        const auto middle = Clock::now();
        benchmark::DoNotOptimize(floorParse(path));
        const auto end = Clock::now();
        parseTime += middle - start;
        floorTime += end - middle;
    }
    const double iterations = double(state.iterations());
    state.counters["parse_ms"] = std::chrono::duration<double, std::milli>(parseTime).count() / iterations;
    state.counters["floor_ms"] = std::chrono::duration<double, std::milli>(floorTime).count() / iterations;
    state.counters["ratio"] = double(parseTime.count()) / double(std::max<Clock::rep>(floorTime.count(), 1));
}
BENCHMARK(BM_SkinParseOverFloor)->Unit(benchmark::kMillisecond);

} // namespace
