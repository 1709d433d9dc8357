// The one main of every Bench<Module> program (tavlen_add_benchmark links it). The application
// object comes first: a QCoreApplication, so benchmarks can await coroutines and deliver queued
// calls on an event loop, or, built with TAVLEN_BENCH_GUI, an offscreen QGuiApplication for the
// programs whose set-up draws text or images, or, built with TAVLEN_BENCH_WIDGETS, an offscreen
// QApplication for the programs that build widgets. Then a BenchCommand named on the command line
// runs, or else the registered benchmarks that Google Benchmark's flags select. The log shows info
// and above, as the application's does, so per-call lines do not flood a run.
#include "BenchCommand.h"

#include "Support/Logging.h"

#if defined(TAVLEN_BENCH_WIDGETS)
#include <QApplication>
#elif defined(TAVLEN_BENCH_GUI)
#include <QGuiApplication>
#else
#include <QCoreApplication>
#endif

#include <benchmark/benchmark.h>

int main(int argc, char** argv)
{
    Support::installOneLineLogHandler();
#if defined(TAVLEN_BENCH_WIDGETS) || defined(TAVLEN_BENCH_GUI)
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
#if defined(TAVLEN_BENCH_WIDGETS)
    QApplication app(argc, argv);
#elif defined(TAVLEN_BENCH_GUI)
    QGuiApplication app(argc, argv);
#else
    QCoreApplication app(argc, argv);
#endif
    Support::applyDefaultLogRules();
    if (const BenchCommand* command = BenchCommand::named(argc, argv))
        return command->run(QString::fromLocal8Bit(argv[2]));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
