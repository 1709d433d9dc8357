// Defaults::set of a small value in the JSON file store, then its atomic rewrite of the file
// (temporary file, flush to disk, rename), which the store does on its writer thread and flush()
// does at once: target 2 ms. Its floor is writing the same bytes
// over the file in place with no flush or rename, what an unsafe store would pay.
#include "Support/DefaultsCodec.h"
#include "Support/JsonFileDefaults.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>

using Clock = std::chrono::steady_clock;

namespace {

QVariantMap typicalSettings()
{
    QVariantMap values;
    values.insert(QStringLiteral("windowLayout"), QByteArray(300, 'w'));
    values.insert(QStringLiteral("equalizer"), QByteArray(120, 'e'));
    values.insert(QStringLiteral("lastSkinPath"), QStringLiteral("/home/user/Skins/Base.wsz"));
    values.insert(QStringLiteral("LibrarySource"), QStringLiteral("folder"));
    values.insert(QStringLiteral("sendspin.enabled"), true);
    values.insert(QStringLiteral("firstRunVersion"), qint64(1));
    return values;
}

double floorMilliseconds(const QString& path, const QByteArray& bytes, benchmark::IterationCount iterations)
{
    const auto start = Clock::now();
    for (benchmark::IterationCount i = 0; i < iterations; ++i) {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(bytes);
    }
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count() / double(iterations);
}

void DefaultsSetWithAtomicWrite(benchmark::State& state)
{
    QTemporaryDir folder;
    Support::JsonFileDefaults defaults(folder.filePath(QStringLiteral("defaults.json")));
    const QVariantMap settings = typicalSettings();
    for (auto it = settings.begin(); it != settings.end(); ++it)
        defaults.set(it.key(), it.value());

    qint64 volume = 0;
    const auto start = Clock::now();
    for (auto _ : state) {
        defaults.set(QStringLiteral("volume"), ++volume); // a different value: a real write each time
        defaults.flush();
    }
    const double setMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count()
                         / double(state.iterations());

    QVariantMap written = settings;
    written.insert(QStringLiteral("volume"), volume);
    const double floorMs = floorMilliseconds(folder.filePath(QStringLiteral("floor.json")),
                                             Support::DefaultsCodec::encode(written), state.iterations());
    state.counters["target_ms"] = 2;
    state.counters["floor_ms"] = floorMs;
    state.counters["ratio_to_floor"] = setMs / floorMs;
}
BENCHMARK(DefaultsSetWithAtomicWrite)->Unit(benchmark::kMicrosecond);

} // namespace
