// Parsing typed server addresses: MusicAssistantAddressInput::parse over a fixed mix of the
// shapes users type (bare names, ".local" names, IP literals, full URLs with path, query and
// fragment, public names, VPN names, user information, empty text). Each parse builds its URL
// text once and hands it to QUrl once.
// Target: at most 5 µs per parse (Release build); the counter ns/parse reports the figure.
#include "MusicAssistantKit/Settings/MusicAssistantAddressInput.h"

#include <benchmark/benchmark.h>

#include <QString>

#include <array>

using namespace MusicAssistantKit;

namespace {

void BM_AddressInputParse(benchmark::State& state)
{
    const std::array<QString, 10> inputs = {
        QStringLiteral("nas"),
        QStringLiteral("NAS.local"),
        QStringLiteral("192.168.1.20"),
        QStringLiteral("[fe80::1]:9000"),
        QStringLiteral("https://nas:8095/ma/?x=1#top"),
        QStringLiteral("music.example.com"),
        QStringLiteral("http://music.example.com"),
        QStringLiteral("nas.tail1234.ts.net"),
        QStringLiteral("user:pw@nas"),
        QString(),
    };
    for (auto _ : state) {
        for (const QString& input : inputs) {
            auto result = MusicAssistantAddressInput::parse(input);
            benchmark::DoNotOptimize(result);
        }
    }
    const double parses = double(state.iterations()) * double(inputs.size());
    state.SetItemsProcessed(int64_t(parses));
    // The measured (CPU) time divided by parses / 1e9: nanoseconds per parse.
    state.counters["ns_per_parse"] =
        benchmark::Counter(parses / 1e9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["target_ns"] = 5000;
}

} // namespace

BENCHMARK(BM_AddressInputParse);
