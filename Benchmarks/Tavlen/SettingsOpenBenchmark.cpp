// Opening the Settings window, offscreen, over SettingsFixture with fakes that answer at once.
// Timed on the main thread: from constructing the window and its SettingsView until the window is
// shown, has painted once (QWidget::grab) and the event loop is idle. Target ≤ 100 ms each.
//   - SettingsOpenLibrary: first open on the Library tab.
//   - SettingsOpenMusicAssistant: first open on the Music Assistant tab with 20 servers (the
//     settings model's load and token checks and the discovery's start included).
//   - SettingsReopenMusicAssistant: showing the hidden window again on the Music Assistant tab.
#include "Settings/SettingsTab.h"
#include "Settings/SettingsView.h"

#include "MusicAssistantKit/Discovery/MusicAssistantDiscoveryModel.h"
#include "MusicAssistantKit/Settings/MusicAssistantSettingsModel.h"
#include "TavlenTestSupport/SettingsFixture.h"
#include "TestSupport/RunTask.h"

#include <QApplication>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

using TavlenTestSupport::SettingsFixture;

void settingsOpenIdle(SettingsFixture& f)
{
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::processEvents();
        TestSupport::runPending();
    }
    TestSupport::runTask(f.settings->waitForKeychain());
    QCoreApplication::processEvents();
    TestSupport::runPending();
}

struct SettingsOpenBench {
    explicit SettingsOpenBench(Tavlen::SettingsTab tab)
    {
        f.fetch.silence(QUrl(QStringLiteral("http://homeassistant.local:8095")));
        QList<MusicAssistantKit::MusicAssistantServerConfiguration> servers;
        for (int i = 0; i < 20; ++i)
            servers << SettingsFixture::server(QStringLiteral("Server %1").arg(i),
                                               QStringLiteral("http://10.0.0.%1:8095").arg(i + 1),
                                               QStringLiteral("id-%1").arg(i));
        f.storeServers(servers);
        f.defaults.set(Tavlen::SettingsTabs::defaultsKey(), Tavlen::SettingsTabs::rawValue(tab));
    }
    ~SettingsOpenBench()
    {
        close();
        settingsOpenIdle(f);
    }
    void open()
    {
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new Tavlen::SettingsView(f.environment(), window.get()));
        show();
    }
    void show()
    {
        window->show();
        settingsOpenIdle(f);
        benchmark::DoNotOptimize(window->grab());
    }
    void close()
    {
        window.reset();
        settingsOpenIdle(f);
    }

    SettingsFixture f;
    std::unique_ptr<QWidget> window;
};

void SettingsOpenLibrary(benchmark::State& state)
{
    SettingsOpenBench bench(Tavlen::SettingsTab::library);
    for (auto _ : state) {
        bench.open();
        state.PauseTiming();
        bench.close();
        state.ResumeTiming();
    }
}

void SettingsOpenMusicAssistant(benchmark::State& state)
{
    SettingsOpenBench bench(Tavlen::SettingsTab::musicAssistant);
    for (auto _ : state) {
        bench.open();
        state.PauseTiming();
        if (bench.f.settings->servers().size() != 20 || bench.f.discovery->userCount() != 1)
            state.SkipWithError("the tab did not appear");
        bench.close();
        state.ResumeTiming();
    }
}

void SettingsReopenMusicAssistant(benchmark::State& state)
{
    SettingsOpenBench bench(Tavlen::SettingsTab::musicAssistant);
    bench.open();
    for (auto _ : state) {
        state.PauseTiming();
        bench.window->hide();
        settingsOpenIdle(bench.f);
        state.ResumeTiming();
        bench.show();
    }
}

} // namespace

BENCHMARK(SettingsOpenLibrary)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(SettingsOpenMusicAssistant)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(SettingsReopenMusicAssistant)->Unit(benchmark::kMillisecond)->Iterations(20);
