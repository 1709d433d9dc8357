// The museum grid's two hot paths. DecodePage100: MuseumClient::decodePage over a 100-row browse
// reply shaped like the service's (https addresses, a few null and foreign rows, nsfw mixed),
// without NSFW skins; target 3 ms per page. CachedPage100: `co_await client.cachedPage(query)` for
// a stored page of 100 skins in a temporary folder, end to end on the event loop (the hop to the
// cache's executor, read, decode, date, back); target 1 ms. The blocking pageNow alone is
// reported beside it as a counter. The release preset builds no tests, so the reply is made here.
#include "SkinMuseum/MuseumClient.h"
#include "SkinMuseum/MuseumResultCache.h"
#include "SkinMuseum/MuseumTransport.h"
#include "SkinMuseum/MuseumTransportError.h"

#include "Support/SystemClock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace SkinMuseum;

namespace {

QJsonObject benchRow(int i)
{
    const QString md5 = QStringLiteral("%1").arg(0x5eed0000 + i, 32, 16, QLatin1Char('0'));
    QJsonObject row{
        {QStringLiteral("__typename"), QStringLiteral("ClassicSkin")},
        {QStringLiteral("md5"), md5},
        {QStringLiteral("filename"), QStringLiteral("Classic_Skin_Number_%1_[S%2].wsz").arg(i).arg(10000 + i)},
        {QStringLiteral("screenshot_url"), QStringLiteral("https://r2.skins.example.org/screenshots/%1.png").arg(md5)},
        {QStringLiteral("download_url"), QStringLiteral("https://r2.skins.example.org/skins/%1.wsz").arg(md5)},
        {QStringLiteral("museum_url"), QStringLiteral("https://skins.example.org/skin/%1/Classic_Skin_%2.wsz/").arg(md5).arg(i)},
    };
    if (i % 3 == 0)
        row.insert(QStringLiteral("nsfw"), i % 9 == 0);
    return row;
}

QByteArray benchBrowseReply()
{
    QJsonArray nodes;
    for (int i = 0; i < 100; ++i) {
        if (i % 25 == 7)
            nodes.append(QJsonValue::Null);
        else if (i % 25 == 13)
            nodes.append(QJsonObject{{QStringLiteral("__typename"), QStringLiteral("Tweet")}, {QStringLiteral("url"), QStringLiteral("x")}});
        else
            nodes.append(benchRow(i));
    }
    const QJsonObject connection{{QStringLiteral("count"), 98765}, {QStringLiteral("nodes"), nodes}};
    const QJsonObject data{{QStringLiteral("skins"), connection}};
    return QJsonDocument(QJsonObject{{QStringLiteral("data"), data}}).toJson(QJsonDocument::Compact);
}

// Never asked: cachedPage reads only the cache.
class BenchNoTransport final : public MuseumTransport {
public:
    QCoro::Task<MuseumResponse> send(MuseumRequest, Support::CancellationToken) override
    {
        throw MuseumTransportError(MuseumTransportError::Kind::cannotConnect);
        co_return MuseumResponse{};
    }
};

QCoro::Task<void> benchAwaitCached(MuseumClient& client, MuseumQuery query, bool& found, QEventLoop& loop)
{
    auto reading = client.cachedPage(std::move(query));
    const std::optional<MuseumCachedPage> page = co_await std::move(reading);
    found = page.has_value();
    loop.quit();
}

void DecodePage100(benchmark::State& state)
{
    const QByteArray body = benchBrowseReply();
    const MuseumQuery query = MuseumQuery::browse(0, 100, false);
    for (auto _ : state) {
        MuseumPage page = MuseumClient::decodePage(body, query);
        benchmark::DoNotOptimize(page);
    }
    state.SetLabel("target 3 ms per page");
}

void CachedPage100(benchmark::State& state)
{
    QTemporaryDir folder;
    auto cache = std::make_shared<MuseumResultCache>(folder.path(), MuseumResultCache::defaultTTL, 500, 20971520);
    const MuseumQuery query = MuseumQuery::browse(0, 100, true);
    MuseumPage page = MuseumClient::decodePage(benchBrowseReply(), query);
    cache->storeNow(page, query.cacheKey());
    BenchNoTransport transport;
    MuseumClient client(transport, QStringLiteral("Tavlen/bench"), MuseumClient::defaultEndpoint(), cache,
                        Support::SystemClock::shared());

    for (auto _ : state) {
        QEventLoop loop;
        bool found = false;
        benchAwaitCached(client, query, found, loop);
        if (!found)
            loop.exec();
        if (!found) {
            state.SkipWithError("no cached page");
            break;
        }
    }

    constexpr int rounds = 200;
    QElapsedTimer blocking;
    blocking.start();
    for (int i = 0; i < rounds; ++i)
        benchmark::DoNotOptimize(cache->pageNow(query.cacheKey()));
    state.counters["pageNowMicros"] = double(blocking.nsecsElapsed()) / 1000.0 / rounds;
    state.SetLabel("target 1 ms end to end");
}

} // namespace

BENCHMARK(DecodePage100)->Unit(benchmark::kMicrosecond);
BENCHMARK(CachedPage100)->Unit(benchmark::kMicrosecond);
