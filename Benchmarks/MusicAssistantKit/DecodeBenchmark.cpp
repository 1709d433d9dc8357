// Reading a large library reply: one result frame of about 2 MB holding 500 album objects,
// as the Music Assistant server sends a page of albums. Compares
//   (a) Qt's JSON reader alone on the frame's UTF-8 bytes, with
//   (b) what the client does with the received text: classify the frame (MAEnvelope::parse)
//       and read the result as a list of albums.
// Target: (b) within 15 ms and within twice (a), Release build.
#include "MusicAssistantKit/MAEnvelope.h"
#include "MusicAssistantKit/Models/MAAlbum.h"

#include <benchmark/benchmark.h>

#include <QJsonDocument>
#include <QString>

#include <chrono>
#include <stdexcept>

using namespace MusicAssistantKit;

namespace {

// Both the frame builder and the decode check use this count.
constexpr int albumCount = 500;

QString image(int album, int index)
{
    // QString::arg replaces every occurrence of the lowest marker, so %1 and %2 each fill two
    // places: the path and the proxy id.
    return QStringLiteral(R"({"type":"thumb","path":"https://resources.tidal.com/images/%1/%2/640x640.jpg","provider":"tidal--%3","remotely_accessible":true,"proxy_id":"img-%1-%2"})")
        .arg(album)
        .arg(index)
        .arg(album % 7);
}

QString itemMapping(int album, int artist)
{
    // Artist ids are album × 2 + artist, so each album's two artists differ. Album 3 gets artists
    // 6 and 7, with images 10 and 11.
    return QStringLiteral(R"({"item_id":"%1","provider":"library","name":"Artist %1 of album %2","uri":"library://artist/%1","media_type":"artist","sort_name":"artist %1","version":"","available":true,"image":%3,"external_ids":[["musicbrainz","1f9df192-a621-4f54-8850-2c5373b7eac9"]]})")
        .arg(album * 2 + artist)
        .arg(album)
        .arg(image(album, 10 + artist));
}

QString providerMapping(int album, int index)
{
    // Index 0 is the in-library "library" mapping, index 1 is tidal, and index 2 is qobuz at 96
    // kHz and 24 bits. Each chained arg fills the lowest marker left.
    return QStringLiteral(R"({"item_id":"%1%2","provider_domain":"%3","provider_instance":"%3--%4","available":true,"in_library":%5,"audio_format":{"content_type":"flac","codec_type":"?","sample_rate":%6,"bit_depth":%7,"channels":2,"output_format_str":"flac","bit_rate":%8},"url":"https://listen.example.com/album/%1","details":"%9","is_unique":false})")
        .arg(album)
        .arg(index)
        .arg(index == 0 ? QStringLiteral("library") : index == 1 ? QStringLiteral("tidal") : QStringLiteral("qobuz"))
        .arg(album % 13)
        .arg(index == 0 ? QStringLiteral("true") : QStringLiteral("false"))
        .arg(index == 2 ? 96000 : 44100)
        .arg(index == 2 ? 24 : 16)
        .arg(1411 + index)
        .arg(QStringLiteral("lossless stream, checked on import"));
}

QString album(int n)
{
    // An arg call with several strings fills that many of the lowest markers at once: %2–%4 are
    // provider mappings and %6–%8 are images. The liner note is repeated seven times to bring each
    // album near the size of a real one. The barcode's %1 is filled by the first arg with n.
    return QStringLiteral(R"({"item_id":"%1","provider":"library","name":"Album number %1: a title of ordinary length","uri":"library://album/%1","media_type":"album","sort_name":"album number %1","provider_mappings":[%2,%3,%4],"metadata":{"description":"%5","review":null,"explicit":false,"images":[%6,%7,%8],"genres":["rock","indie","alternative"],"mood":"calm","style":"lo-fi","copyright":"(c) %9 Label","lyrics":null,"label":"Label","links":null,"performers":null,"preview":null,"popularity":42,"last_refresh":1712345678},"favorite":%10,"available":true,"year":%11,"artists":[%12,%13],"album_type":"album","version":"Remastered","external_ids":[["barcode","0602445790%1"]],"timestamp_added":1700000000,"timestamp_modified":1700000500,"is_playable":true,"position":null})")
        .arg(n)
        .arg(providerMapping(n, 0), providerMapping(n, 1), providerMapping(n, 2))
        .arg(QStringLiteral("An album used to measure reading; its description is long enough to "
                            "resemble a real one with a few sentences of liner notes in it. ")
                 .repeated(7))
        .arg(image(n, 0), image(n, 1), image(n, 2))
        .arg(1990 + n % 30)
        .arg(n % 3 == 0 ? QStringLiteral("true") : QStringLiteral("false"))
        .arg(1960 + n % 60)
        .arg(itemMapping(n, 0), itemMapping(n, 1));
}

QString resultFrame()
{
    QString albums;
    for (int n = 0; n < albumCount; ++n) {
        if (n > 0)
            albums += u',';
        albums += album(n);
    }
    // Wraps the comma-joined albums in one result envelope with message_id 7.
    return QStringLiteral(R"({"message_id":"7","partial":false,"result":[)") + albums
         + QStringLiteral("]}");
}

double millisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

void decodeAlbumPage(benchmark::State& state)
{
    // The frame is built once, outside the timing. (a) gets the UTF-8 bytes Qt's reader takes; (b)
    // gets the QString the client receives.
    const QString frame = resultFrame();
    const QByteArray utf8 = frame.toUtf8();
    double qtMilliseconds = 0;
    double clientMilliseconds = 0;

    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        const QJsonDocument document = QJsonDocument::fromJson(utf8);
        benchmark::DoNotOptimize(document);
        const double qt = millisecondsSince(start);

        start = std::chrono::steady_clock::now();
        // (b) includes classifying the envelope as well as decoding, since the client does both
        // for each received frame.
        const MAEnvelope envelope = MAEnvelope::parse(frame);
        const auto* result = std::get_if<MAEnvelope::Result>(&envelope.value);
        if (!result)
            throw std::runtime_error("the frame is no result");
        const QList<MAAlbum> albums = result->result.decode<QList<MAAlbum>>();
        if (albums.size() != albumCount)
            throw std::runtime_error("albums lost");
        benchmark::DoNotOptimize(albums);
        const double client = millisecondsSince(start);

        qtMilliseconds += qt;
        clientMilliseconds += client;
        // The manual time is both parts together, in seconds. The counters below report each part
        // on its own.
        state.SetIterationTime((qt + client) / 1000.0);
    }

    const double iterations = static_cast<double>(state.iterations());
    const double qtAverage = qtMilliseconds / iterations;
    const double clientAverage = clientMilliseconds / iterations;
    state.counters["frameBytes"] = static_cast<double>(utf8.size());
    state.counters["a_qtParse_ms"] = qtAverage;
    state.counters["b_envelopeDecode_ms"] = clientAverage;
    // For example, (a) at 6 ms and (b) at 10 ms give a ratio of 1.67. That meets both targets,
    // since 10 ≤ 15 and 10 ≤ 12.
    state.counters["ratio_b_over_a"] = clientAverage / qtAverage;
    state.counters["target_ms"] = 15;
    state.counters["target_ratio"] = 2;
    // The bool is stored as 1 or 0.
    state.counters["meetsTarget"] = clientAverage <= 15 && clientAverage <= 2 * qtAverage;
}

BENCHMARK(decodeAlbumPage)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
