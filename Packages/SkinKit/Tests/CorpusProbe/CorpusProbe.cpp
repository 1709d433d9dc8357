// A corpus run in a process of its own, for the tests of what ends a process:
//
//   corpus-probe hang   <corpus> <out>   the archive "hang.wsz" never returns; the clock's
//                                        monotonic time is moved past the timeout at once
//   corpus-probe memory <corpus> <out>   the archive "grow.wsz" allocates until the watchdog
//                                        ends the process (limit: the footprint at start + 64 MiB)
//   corpus-probe kill   <corpus> <out>   the archive "kill.wsz" kills the process (SIGKILL)
//   corpus-probe resume <corpus> <out>   a resumed run in which every archive is fine
//
// Every other archive gives an "ok" outcome. `abort` and `footprint` are the live hooks; the
// watchdog polls every 5 ms. Exit status 0 when the run returns, 99 when something that should
// have ended the process did not.
#include "SkinKit/Tooling/CorpusRunner.h"
#include "Support/Logging.h"

#include <QCoreApplication>
#include <QStringList>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <thread>
#include <vector>

using namespace SkinKit;

namespace {

constexpr double timeoutSeconds = 10;

// Real wall time and real sleeps; monotonic time that a hook can move forward.
class ProbeClock final : public CorpusClock {
public:
    double monotonicSeconds() override { return system_->monotonicSeconds() + offset_.load(); }
    double wallSeconds() override { return system_->wallSeconds(); }
    void sleep(double seconds) override { system_->sleep(seconds); }
    void jump(double seconds) { offset_ += seconds; }

private:
    std::shared_ptr<CorpusClock> system_ = CorpusClock::system();
    std::atomic<double> offset_ {0};
};

[[noreturn]] void waitForTheWatchdog()
{
    for (int i = 0; i < 60000; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::_Exit(99);
}

[[noreturn]] void growUntilStopped()
{
    std::vector<std::unique_ptr<char[]>> blocks;
    constexpr size_t blockBytes = 16 << 20;
    for (int i = 0; i < 256; ++i) { // 4 GiB at most
        blocks.emplace_back(new char[blockBytes]);
        std::memset(blocks.back().get(), 1, blockBytes);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    waitForTheWatchdog();
}

} // namespace

int main(int argc, char** argv)
{
    Support::installOneLineLogHandler();
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4)
        return 2;
    const QString mode = args.at(1);

    auto clock = std::make_shared<ProbeClock>();
    CorpusRunner::Config config;
    config.timeout = timeoutSeconds;
    config.pollInterval = 0.005;
    config.resume = mode == QLatin1String("resume");
    if (mode == QLatin1String("memory"))
        config.maxMemoryMiB = ProcessFootprint::mebibytes().current + 64;

    CorpusRunner::Hooks hooks = CorpusRunner::Hooks::live();
    hooks.process = [&](const QString& path) {
        if (mode == QLatin1String("hang") && path.endsWith(QLatin1String("hang.wsz"))) {
            clock->jump(timeoutSeconds + 1);
            waitForTheWatchdog();
        }
        if (mode == QLatin1String("memory") && path.endsWith(QLatin1String("grow.wsz")))
            growUntilStopped();
        if (mode == QLatin1String("kill") && path.endsWith(QLatin1String("kill.wsz")))
            std::raise(SIGKILL);
        CorpusOutcome outcome;
        outcome.status = QStringLiteral("ok");
        outcome.parseMs = 1;
        outcome.renderMs = 1;
        return outcome;
    };
    CorpusRunner runner(args.at(2), args.at(3), config, hooks, {}, clock);
    runner.run();
    return 0;
}
