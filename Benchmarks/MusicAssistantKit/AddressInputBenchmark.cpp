// Parsing typed server addresses: MusicAssistantAddressInput::parse over a fixed mix of the
// shapes users type (bare names, ".local" names, IP literals, full URLs with path, query and
// fragment, public names, VPN names, user information, empty text). Each parse builds its URL
// text once and hands it to QUrl once.
// Target: at most 5 µs per parse (Release build); the counter ns/parse reports the figure.
#include "MusicAssistantKit/Settings/MusicAssistantAddressInput.h"

#include <benchmark/benchmark.h>

#include <QString>

#include <array>
#include <chrono>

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
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (const QString& input : inputs) {
            auto result = MusicAssistantAddressInput::parse(input);
            benchmark::DoNotOptimize(result);
        }
    }
    const double elapsedNs = double(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                        std::chrono::steady_clock::now() - start)
                                        .count());
    const double parses = double(state.iterations()) * double(inputs.size());
    state.SetItemsProcessed(int64_t(parses));
    state.counters["ns_per_parse"] = parses > 0 ? elapsedNs / parses : 0;
    state.counters["target_ns"] = 5000;
}

} // namespace

BENCHMARK(BM_AddressInputParse);
