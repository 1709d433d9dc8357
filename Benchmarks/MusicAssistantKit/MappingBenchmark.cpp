// Mapping a page of server albums into library albums: 500 decoded MAAlbum records built in
// memory (two artist mappings with images, metadata with three images, three provider
// mappings each: the shape of the decode benchmark's page) through MAMapping::libraryAlbum.
// Decoding is measured by the decode benchmark, not here. Target: at most 5 ms per page of 500,
// Release build.
#include "MusicAssistantKit/Backend/MAMapping.h"

#include <benchmark/benchmark.h>

#include <QList>

#include <chrono>
#include <stdexcept>

using namespace MusicAssistantKit;

namespace {

// The loop bound when building the page, and the size the check expects after mapping.
constexpr int mappingBenchmarkAlbumCount = 500;

MAMediaItemImage mappingBenchmarkImage(int album, int index)
{
    MAMediaItemImage image;
    // Index 1 is a thumb and every other index is fanart. Metadata uses indexes 0–2 and artists
    // use 10 and 11.
    image.type = index == 1 ? QStringLiteral("thumb") : QStringLiteral("fanart");
    image.path = QStringLiteral("https://resources.tidal.com/images/%1/%2/640x640.jpg").arg(album).arg(index);
    image.provider = QStringLiteral("tidal--%1").arg(album % 7);
    image.remotelyAccessible = true;
    image.proxyID = QStringLiteral("img-%1-%2").arg(album).arg(index);
    return image;
}

MAItemMapping mappingBenchmarkArtist(int album, int artist)
{
    MAItemMapping mapping;
    // Same id scheme as the decode benchmark: album × 2 + artist, so album 3's artists are 6 and
    // 7.
    mapping.itemID = QString::number(album * 2 + artist);
    mapping.provider = QStringLiteral("library");
    mapping.name = QStringLiteral("Artist %1 of album %2").arg(album * 2 + artist).arg(album);
    mapping.uri = QStringLiteral("library://artist/%1").arg(album * 2 + artist);
    mapping.mediaType = QStringLiteral("artist");
    mapping.sortName = QStringLiteral("artist %1").arg(album * 2 + artist);
    mapping.available = true;
    mapping.image = mappingBenchmarkImage(album, 10 + artist);
    return mapping;
}

MAProviderMapping mappingBenchmarkProvider(int album, int index)
{
    MAProviderMapping mapping;
    mapping.itemID = QStringLiteral("%1%2").arg(album).arg(index);
    mapping.providerDomain = index == 0 ? QStringLiteral("library") : index == 1 ? QStringLiteral("tidal") : QStringLiteral("qobuz");
    // The domain is read back right after it is set on the line above, so it is never empty here.
    // Album 20, index 1 gives "tidal--7".
    mapping.providerInstance = *mapping.providerDomain + QStringLiteral("--%1").arg(album % 13);
    mapping.available = true;
    mapping.inLibrary = index == 0;
    MAAudioFormat format;
    format.contentType = QStringLiteral("flac");
    format.sampleRate = index == 2 ? 96000 : 44100;
    format.bitDepth = index == 2 ? 24 : 16;
    format.channels = 2;
    format.bitRate = 1411 + index;
    mapping.audioFormat = format;
    mapping.url = QStringLiteral("https://listen.example.com/album/%1").arg(album);
    mapping.details = QStringLiteral("lossless stream, checked on import");
    return mapping;
}

MAAlbum mappingBenchmarkAlbum(int n)
{
    // Only the fields listed here are set; the rest keep their defaults. This keeps the decode
    // benchmark's shape without any JSON.
    MAAlbum album;
    album.itemID = QString::number(n);
    album.provider = QStringLiteral("library");
    album.name = QStringLiteral("Album number %1: a title of ordinary length").arg(n);
    album.uri = QStringLiteral("library://album/%1").arg(n);
    album.mediaType = QStringLiteral("album");
    album.sortName = QStringLiteral("album number %1").arg(n);
    album.providerMappings = QList<MAProviderMapping>{mappingBenchmarkProvider(n, 0), mappingBenchmarkProvider(n, 1),
                                                      mappingBenchmarkProvider(n, 2)};
    MAMetadata metadata;
    metadata.images = QList<MAMediaItemImage>{mappingBenchmarkImage(n, 0), mappingBenchmarkImage(n, 1),
                                              mappingBenchmarkImage(n, 2)};
    metadata.genres = QList<QString>{QStringLiteral("rock"), QStringLiteral("indie"), QStringLiteral("alternative")};
    album.metadata = metadata;
    album.favorite = n % 3 == 0;
    album.available = true;
    album.year = 1960 + n % 60;
    album.artists = QList<MAItemMapping>{mappingBenchmarkArtist(n, 0), mappingBenchmarkArtist(n, 1)};
    album.albumType = QStringLiteral("album");
    return album;
}

void mapAlbumPage(benchmark::State& state)
{
    // The page is built once, outside the timing. Each iteration maps the same 500 records.
    QList<MAAlbum> page;
    page.reserve(mappingBenchmarkAlbumCount);
    for (int n = 0; n < mappingBenchmarkAlbumCount; ++n)
        page.append(mappingBenchmarkAlbum(n));
    double totalMilliseconds = 0;

    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // A fresh, reserved output list each iteration keeps the cost of building the mapped page
        // inside the timing.
        QList<MusicBackendKit::LibraryAlbum> mapped;
        mapped.reserve(page.size());
        for (const MAAlbum& album : page)
            mapped.append(MAMapping::libraryAlbum(album));
        benchmark::DoNotOptimize(mapped);
        const double milliseconds =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        // Checks the count and that the last album kept its artwork, so a mapping that drops data
        // stops the run instead of timing less work.
        if (mapped.size() != mappingBenchmarkAlbumCount || !mapped.constLast().artwork)
            throw std::runtime_error("albums lost");
        totalMilliseconds += milliseconds;
        state.SetIterationTime(milliseconds / 1000.0);
    }

    // The average over all iterations, in milliseconds, compared with the 5 ms target.
    const double average = totalMilliseconds / static_cast<double>(state.iterations());
    state.counters["page_ms"] = average;
    state.counters["target_ms"] = 5;
    // The comparison is stored as 1 or 0.
    state.counters["meetsTarget"] = average <= 5;
}

// Runs for at least one second of measured time, with each iteration's manual time being only the
// mapping loop.
BENCHMARK(mapAlbumPage)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace
