// Parsing a skin from disk, against a floor that runs none of the engine's code: libzip inflating
// the members the parse reads and QImageReader decoding the same images (sheets and cursors), in
// the same run. Target for the benchmark skin (index 0): ≤ 3 ms on one core and within 1.5× of
// the floor. The other skins are a small set of realistic ones, reported per skin (label):
//   0 bmp-cursors  all 16 sheets as BMP, region.txt, a 24-colour viscolor.txt, a clean
//                  pledit.txt, three still cursors and one animated cursor
//   1 png-text     all 16 sheets as PNG, viscolor.txt, pledit.txt, region.txt and a readme
//   2 mixed        the window sheets as PNG, the rest BMP, eight still cursors and two animated
//                  ones, a region of two windows, a readme and a second text file
//   3 minimal      MAIN, CBUTTONS, TITLEBAR, NUMBERS and POSBAR as BMP and viscolor.txt; the
//                  other sheets are generated
#include "SkinKit/Archive/SkinArchive.h"
#include "SkinKit/Skin.h"
#include "SkinKit/SkinParser.h"
#include "SkinKit/Sprites/SkinSprites.h"
#include "SkinKitTestSupport/CursorBuilder.h"
#include "SkinKitTestSupport/SkinFactory.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <zip.h>

using namespace SkinKit;
using SkinKitTestSupport::CursorBuilder;
using SkinKitTestSupport::SkinFactory;
using Format = SkinFactory::Format;

namespace {

QByteArray stillCursor()
{
    QImage arrow(32, 32, QImage::Format_ARGB32);
    arrow.fill(qRgb(200, 200, 200));
    return CursorBuilder::stillCursor(arrow, {1, 1});
}

QByteArray animatedCursor(int frames)
{
    const QByteArray icon = CursorBuilder::chunk("icon", stillCursor());
    return CursorBuilder::riff(CursorBuilder::anih(0, 6)
                               + CursorBuilder::list("fram", icon.repeated(frames)));
}

const QByteArray readme = QByteArray("A skin for the parse benchmark, with a few lines of credits.\r\n").repeated(30);

struct BenchSkin {
    const char* label;
    SkinFactory factory;
};

QList<BenchSkin> makeSkins()
{
    QList<BenchSkin> skins;

    SkinFactory bmpCursors;
    bmpCursors.member("region.txt", "[Normal]\nNumPoints=8\nPointList=0,1,275,1,275,115,0,115,"
                                    "1,0,274,0,274,116,1,116\n"
                                    "[WindowShade]\nNumPoints=4\nPointList=0,0,275,0,275,14,0,14\n")
        .member("viscolor.txt", SkinFactory::visColorText(24))
        .member("pledit.txt", SkinFactory::cleanPlEditText())
        .member("normal.cur", stillCursor())
        .member("close.cur", stillCursor())
        .member("titlebar.cur", stillCursor())
        .member("eqslid.cur", animatedCursor(3));
    skins.append({"bmp-cursors", bmpCursors});

    SkinFactory pngText;
    for (const QString& sheet : SkinSprites::sheets().keys())
        pngText.sheet(sheet, Format::png);
    pngText.member("viscolor.txt", SkinFactory::visColorText(24))
        .member("pledit.txt", SkinFactory::cleanPlEditText())
        .member("region.txt", "[Normal]\r\nNumPoints=4\r\nPointList=0,0,275,0,275,116,0,116\r\n")
        .member("Skin/readme.txt", readme);
    skins.append({"png-text", pngText});

    SkinFactory mixed;
    for (const char* sheet : {"MAIN", "TITLEBAR", "PLEDIT", "EQMAIN"})
        mixed.sheet(sheet, Format::png);
    for (const char* cursor : {"normal", "close", "titlebar", "min", "posbar", "volbal", "mainmenu", "pnormal"})
        mixed.member(QString::fromLatin1(cursor) + ".cur", stillCursor());
    mixed.member("eqslid.cur", animatedCursor(4))
        .member("volbar.cur", animatedCursor(8))
        .member("region.txt", "[Normal]\r\nNumPoints=4\r\nPointList=0,0,275,0,275,116,0,116\r\n"
                              "[Equalizer]\r\nNumPoints=4\r\nPointList=0,0,275,0,275,116,0,116\r\n")
        .member("viscolor.txt", SkinFactory::visColorText(24))
        .member("pledit.txt", SkinFactory::cleanPlEditText())
        .member("readme.txt", readme)
        .member("file_id.diz.txt", "Mixed skin\r\n");
    skins.append({"mixed", mixed});

    SkinFactory minimal = SkinFactory::withoutSheets();
    for (const char* sheet : {"MAIN", "CBUTTONS", "TITLEBAR", "NUMBERS", "POSBAR"})
        minimal.sheet(sheet, Format::bmp);
    minimal.member("viscolor.txt", SkinFactory::visColorText(24));
    skins.append({"minimal", minimal});
    return skins;
}

const QList<BenchSkin>& skins()
{
    static const QList<BenchSkin> all = makeSkins();
    return all;
}

QString skinPath(int index)
{
    static QTemporaryDir folder;
    static QHash<int, QString> paths;
    if (!paths.contains(index))
        paths.insert(index, skins()[index].factory.writeWsz(folder.path(), QString("skin%1.wsz").arg(index)));
    return paths.value(index);
}

// Every member the parse reads, inflated by libzip; then every image among them (sheets and
// cursors) decoded by Qt's image reader. None of the engine's own code runs.
std::int64_t floorParse(const QString& path)
{
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!archive)
        return 0;
    QList<QByteArray> images;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        zip_stat_index(archive, zip_uint64_t(i), 0, &stat);
        const QString name = QString::fromUtf8(stat.name).toLower();
        const QString key = name.sliced(name.lastIndexOf(u'/') + 1);
        if (!SkinParser::readsMember(key, SkinParser::Cursors::load))
            continue;
        QByteArray bytes(qsizetype(stat.size), Qt::Uninitialized);
        zip_file_t* file = zip_fopen_index(archive, zip_uint64_t(i), 0);
        zip_fread(file, bytes.data(), stat.size);
        zip_fclose(file);
        if (!key.endsWith(u".txt"))
            images.append(bytes);
    }
    zip_discard(archive);
    std::int64_t pixels = 0;
    for (QByteArray& bytes : images) {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        reader.setDecideFormatFromContent(true);
        const QImage image = reader.read();
        pixels += std::int64_t(image.width()) * image.height();
    }
    return pixels;
}

void labelled(benchmark::State& state)
{
    state.SetLabel(skins()[int(state.range(0))].label);
}

void BM_SkinParse(benchmark::State& state)
{
    const QString path = skinPath(int(state.range(0)));
    for (auto _ : state) {
        const Skin skin = SkinParser::parse(path, SkinArchive::Limits::defaults());
        benchmark::DoNotOptimize(skin.sheets().size());
    }
    labelled(state);
}
BENCHMARK(BM_SkinParse)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void BM_SkinParseFloor(benchmark::State& state)
{
    const QString path = skinPath(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(floorParse(path));
    labelled(state);
}
BENCHMARK(BM_SkinParseFloor)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// Both in one run, alternating, with the parse/floor ratio as a counter.
void BM_SkinParseOverFloor(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    const QString path = skinPath(int(state.range(0)));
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
    labelled(state);
}
BENCHMARK(BM_SkinParseOverFloor)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

} // namespace
